/*
 * Lays out the options dialog at fixed places and moves a file path and four options between its
 * controls and the shared quiz state. A show made by the program fills the controls from `user`.
 * Nothing flows back until the save button writes the settings file, copies the check boxes into
 * `user`, signals and closes. Closing with the other button drops the edits, because the next
 * opening fills the controls again. The practice button only passes its request on as a signal.
 */
#include "ui/OpF.h"

#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "ui/platform/GuiPlatform.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TOpForm* OpForm = nullptr;

namespace {

QPushButton* PlainButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    // No default button: Enter in the path field must not save or close.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox* CheckBox(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TOpForm::TOpForm()
{
    setObjectName("OpForm");
    setWindowTitle(QStringLiteral("オプション"));
    setFont(ProgramFont(12));
    // The places below are pixels inside this fixed 405 x 215 client area: Button3 ends at 344 +
    // 51 = 395 across, Button1 at 176 + 25 = 201 down. A control that is moved or widened has to
    // stay within it.
    MakeDialogFrame(this, 405, 215);

    Button1 = PlainButton("Button1", "閉じる", this);
    SetBounds(Button1, 232, 176, 139, 25);
    Button2 = PlainButton("Button2", "保存", this);
    SetBounds(Button2, 32, 176, 137, 25);
    Label1 = new QLabel(QStringLiteral("起動時に読み込む問題ファイル"), this);
    Label1->setObjectName("Label1");
    SetBounds(Label1, 8, 16, 160, 12);
    // The text's own size replaces the 160 x 12 set above; the place 8, 16 stays.
    Label1->adjustSize();
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName("Edit1");
    SetBounds(Edit1, 8, 40, 329, 20);
    Button3 = PlainButton("Button3", "参照", this);
    SetBounds(Button3, 344, 32, 51, 25);
    CheckBox1 = CheckBox("CheckBox1", "漢字表記", this);
    SetBounds(CheckBox1, 8, 72, 97, 17);
    CheckBox2 = CheckBox("CheckBox2", "結果をファイル出力する。", this);
    SetBounds(CheckBox2, 8, 96, 161, 17);
    CheckBox3 = CheckBox("CheckBox3", "読み込んだ問題をシャッフルする。", this);
    SetBounds(CheckBox3, 8, 120, 201, 17);
    CheckBox4 = CheckBox("CheckBox4", "答えの結果が前回と同じ場合色を変える。", this);
    SetBounds(CheckBox4, 8, 144, 305, 17);

    PracticeButton = PlainButton("PracticeButton", "練習の設定(&P)...", this);
    // It ends at 68 + 25 = 93, just above the row of CheckBox2 at 96.
    SetBounds(PracticeButton, 232, 68, 139, 25);

    QWidget* order[] = { Button1, Button2, Edit1, Button3, CheckBox1, CheckBox2, CheckBox3, CheckBox4, PracticeButton };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Button1, &QPushButton::clicked, this, &TOpForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOpForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TOpForm::Button3Click);
    connect(PracticeButton, &QPushButton::clicked, this, &TOpForm::practiceSettingsRequested);
}

// A spontaneous show comes from the window system, as when a minimised window is restored. Filling
// the controls then would wipe edits in progress, so FormShow is skipped.
void TOpForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TOpForm::ShowAbove(const QWidget* owner)
{
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
}

void TOpForm::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TOpForm::FormShow()
{
    // With a class, its practice is the class's, which the class settings hold.
    PracticeButton->setEnabled(user.classFolder.empty());
    PracticeButton->setToolTip(user.classFolder.empty()
            ? QStringLiteral("子どもごとの練習：練習する問題、1回の問題の数、すらすらの時間")
            : QStringLiteral("クラスでは、子どもごとの練習は「設定 → クラスの設定」で決めます"));
    Edit1->setText(FromStd(user.problemFile));
    CheckBox1->setChecked(user.kanji);
    CheckBox2->setChecked(user.output);
    CheckBox3->setChecked(user.shuffle);
    CheckBox4->setChecked(user.color);
}

void TOpForm::Button1Click() { close(); }

void TOpForm::Button2Click()
{
    // A failed save stops at the error report: the state, the notation and the dialog stay.
    Guarded(this, [this] {
        SaveSettings(ToStd(Edit1->text()), CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
            CheckBox4->isChecked());
        user.kanji = CheckBox1->isChecked();
        user.output = CheckBox2->isChecked();
        user.shuffle = CheckBox3->isChecked();
        user.color = CheckBox4->isChecked();
        // Emitted after the four assignments, so that a slot reading the state finds the new
        // options.
        emit saved(user.kanji);
        close();
    });
}

void TOpForm::Button3Click()
{
    // Cancelling leaves the field as it was. A chosen path is only text in the field until Button2
    // saves it.
    if (const auto path = RunOpenDialog(this, OpenDialog1))
        Edit1->setText(*path);
}
