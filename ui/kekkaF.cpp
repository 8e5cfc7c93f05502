#include "ui/kekkaF.h"

#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/pupil/RunSender.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

TKekkaForm* KekkaForm = nullptr;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 356;
constexpr int kSendLaterHeight = 24;
const NotationText kSendLater { "けっかは あとで クラスの フォルダーに おくります",
    "結果は後でクラスのフォルダーに送ります" };

} // namespace

TKekkaForm::TKekkaForm()
{
    setObjectName("KekkaForm");
    setWindowTitle(QStringLiteral("けっかひょうじ"));
    setFont(ProgramFont(12));
    MakeDialogFrame(this, kWidth, kHeight);
    SendLater = new TLabel("SendLater", this);
    SendLater->setFont(ProgramFont(16));
    SendLater->move(8, kHeight);
    SendLater->hide();

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setFont(ProgramFont(16));
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setColumnCount(5);
    ApplyNotation(false); // the designed headers are the kana ones
    ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(false);
    SetBounds(ListView1, 8, 8, 377, 297);

    Button1 = new QPushButton(QStringLiteral("とじる"), this);
    Button1->setObjectName("Button1");
    Button1->setFont(ProgramFont(19));
    Button1->setAutoDefault(false);
    SetBounds(Button1, 136, 320, 129, 25);
    connect(Button1, &QPushButton::clicked, this, &TKekkaForm::Button1Click);
    Button1->installEventFilter(this); // Space presses a focused button before the window hears of it

    // Left of とじる, under the list: the designed window has room there.
    PupilLabel = new QLabel(this);
    PupilLabel->setObjectName("PupilLabel");
    SetBounds(PupilLabel, 8, 316, 124, 33);
    PupilLabel->hide();

    setTabOrder(Button1, ListView1);
    m_sender = new RunSender(this);
    connect(m_sender, &RunSender::waiting, this, [this](bool waits) {
        ShowSendLater(waits);
        if (!waits)
            emit runSent();
    });
}

void TKekkaForm::ShowSendLater(bool shown)
{
    SendLater->setVisible(shown);
    setFixedSize(kWidth, shown ? kHeight + kSendLaterHeight : kHeight);
}

namespace {

constexpr int kNamePixels = 19; // とじる's size
constexpr int kSmallestNamePixels = 10;

} // namespace

void TKekkaForm::ShowPupil(const QString& name)
{
    // A screen reader hears every change of the label, and nothing that is no change.
    if (name == PupilLabel->toolTip())
        return;
    PupilLabel->setVisible(!name.isEmpty());
    PupilLabel->setToolTip(name);
    PupilLabel->setAccessibleName(name.isEmpty() ? QString() : QStringLiteral("なまえ：") + name);
    // A long name is drawn smaller until it fits, and cut with "…" only below the smallest size.
    int pixels = kNamePixels;
    while (
        pixels > kSmallestNamePixels && QFontMetrics(ProgramFont(pixels)).horizontalAdvance(name) > PupilLabel->width())
        --pixels;
    PupilLabel->setFont(ProgramFont(pixels));
    PupilLabel->setText(QFontMetrics(PupilLabel->font()).elidedText(name, Qt::ElideRight, PupilLabel->width()));
}

void TKekkaForm::ForgetRun()
{
    close();
    ClearRows();
    ShowPupil({});
    ListView1->setToolTip({});
}

void TKekkaForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TKekkaForm::FormShow()
{
    // An error of the report goes to the error report, and the window opens all the same with the
    // rows the list holds. A class's run goes to the share off the GUI thread.
    std::optional<RunToSend> run;
    Guarded(this, [this, &run] { run = BuildResults(*this); });
    ShowSendLater(false);
    if (run)
        m_sender->Send(std::move(*run));
    // In a class the run is a pupil's, and the window says whose.
    ShowPupil(user.classFolder.empty() ? QString() : FromStd(user.pupil));
    // The teacher looks for the files here, which is not beside the program once it is installed, and
    // is the pupil's own folder in a class.
    ListView1->setToolTip(user.output
            ? QStringLiteral("結果ファイルの保存先：") + FromStd(WhereRunResultsGo(user.classFolder, user.pupil))
            : QString());
}

void TKekkaForm::ShowResults(const QWidget* owner)
{
    // Showing an open window runs no show event, so a run that ends while the window is still
    // open rebuilds the list (and writes its results file) here.
    if (isVisible())
        FormShow();
    ShowModeless(this, owner, m_placed, [] { return QPoint(356, 106); });
    Button1->setFocus(); // とじる comes first in the tab order
    m_shownMs = System().MonotonicMs();
}

bool TKekkaForm::Hasty(const QKeyEvent* event) const
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    return event->isAutoRepeat() || MsSince(m_shownMs) < kCloseMomentMs;
}

void TKekkaForm::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    emit keyTyped(event);
    if (event->isAccepted())
        return;
    if (Hasty(event)) {
        event->accept();
        return;
    }
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

bool TKekkaForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == Button1 && key && Hasty(static_cast<QKeyEvent*>(event))) {
        // During a run the keys go to the main window all the same.
        if (event->type() == QEvent::KeyPress)
            keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKekkaForm::Button1Click() { close(); }

void TKekkaForm::SetColumnHeader(int column, const QString& text) { ListView1->headerItem()->setText(column, text); }

void TKekkaForm::ApplyNotation(bool kanji)
{
    for (int column = 0; column < 5; ++column)
        SetColumnHeader(column, kResultsColumns[column].In(kanji));
    SendLater->SetText(kSendLater.In(kanji));
}

void TKekkaForm::ClearRows() { ListView1->clear(); }

void TKekkaForm::AddRow(const std::string& number, const std::string& problem, const std::string& answer,
    const std::string& mark, const std::string& time)
{
    auto* item = new QTreeWidgetItem(ListView1);
    const std::string* texts[] = { &number, &problem, &answer, &mark, &time };
    for (int column = 0; column < 5; ++column)
        item->setText(column, FromStd(*texts[column]));
}
