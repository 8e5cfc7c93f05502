#include "ui/pupil/NamePicker.h"

#include "engine/base/Notation.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/PupilTurn.h"
#include "engine/quiz/QuizState.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"
#include "ui/pupil/SizePresets.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const NotationText kHeading { "なまえを えらんでね", "名前を選んでください" };
const NotationText kNoNames { "めいぼに なまえが ありません", "名簿に名前がありません" };
const NotationText kUnreadable { "めいぼが よめません", "名簿を読み込めません" };

// The keys of the main window: their size, their font and the narrower of their gaps.
constexpr QSize kName = kStandard.key;
constexpr int kGap = 8;
constexpr int kMargin = 16;
constexpr int kHeadingPixels = 27; // the size of the main window's headings

} // namespace

TNamePicker::TNamePicker()
{
    setObjectName("NamePicker");
    setFont(ProgramFont(12));
    MakeDialogFrame(this, 400, 200);
    // A child who clicks the main window behind must not start a run that belongs to nobody.
    setWindowModality(Qt::WindowModal);

    Heading = new TLabel("Heading", this);
    Heading->setFont(ProgramFont(kHeadingPixels));
    Heading->move(kMargin, 8);
    NameArea = new QScrollArea(this);
    NameArea->setObjectName("NameArea");
    NameArea->setFrameShape(QFrame::NoFrame);
    NameArea->setFocusPolicy(Qt::NoFocus); // the names take the keyboard, never the area around them
    NameArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NameArea->setWidgetResizable(false);
    m_grid = new QWidget;
    m_grid->setObjectName("NameGrid");
    NameArea->setWidget(m_grid);
    EmptyLabel = new TLabel("EmptyLabel", this);
    EmptyLabel->setFont(ProgramFont(kHeadingPixels));
    EmptyLabel->hide();
    ApplyNotation(false);
}

bool TNamePicker::ShowAbove(const QWidget* owner, PickReason reason)
{
    ClassList list;
    if (!user.classFolder.empty())
        list = ReadClassList(user.classFolder);
    qCInfo(lcLayout).noquote() << "class folder" << FromStd(user.classFolder) << "with" << list.names.size()
                               << "names on its list";
    if (!list.error.empty())
        qCInfo(lcFiles).noquote() << "class list not read:" << FromStd(user.classFolder + kClassListName)
                                  << FromStd(list.error);
    if (reason != PickReason::Menu && list.names.empty())
        return false;
    m_thenStart = reason == PickReason::Start;
    Fill(list);
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
    // The child who just finished goes on with one press; anyone else moves to their own name.
    TButton* first = m_buttons.empty() ? nullptr : m_buttons.front();
    for (TButton* button : m_buttons) {
        if (ToStd(button->text()) == PupilToOffer())
            first = button;
    }
    if (first != nullptr)
        Focus(first);
    return true;
}

void TNamePicker::Fill(const ClassList& list)
{
    for (TButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_unreadable = !list.error.empty();
    const int count = static_cast<int>(list.names.size());
    for (int i = 0; i < count; ++i) {
        const QRect bounds((i % kColumns) * (kName.width() + kGap), (i / kColumns) * (kName.height() + kGap),
            kName.width(), kName.height());
        auto* button = new TButton(QStringLiteral("Name%1").arg(i + 1),
            FromStd(list.names[static_cast<std::size_t>(i)]), bounds, PointsToPixels(kStandard.keyPoints), m_grid);
        button->setAutoDefault(false);
        button->installEventFilter(this);
        const QString name = button->text();
        connect(button, &QPushButton::clicked, this, [this, name] { Pick(name); });
        m_buttons.push_back(button);
        button->show();
    }
    // Tab goes from name to name in the list's order.
    for (std::size_t i = 1; i < m_buttons.size(); ++i)
        setTabOrder(m_buttons[i - 1], m_buttons[i]);

    const int columns = std::clamp(count, 1, kColumns);
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    const QSize grid(columns * (kName.width() + kGap) - kGap, rows * (kName.height() + kGap) - kGap);
    m_grid->resize(grid);
    const bool scrolls = rows > kVisibleRows;
    // The room for the bar is counted in the window's width: it shows exactly when the rows need it.
    NameArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int shownRows = std::min(rows, kVisibleRows);
    const QSize area(grid.width() + (scrolls ? NameArea->verticalScrollBar()->sizeHint().width() : 0),
        shownRows * (kName.height() + kGap) - kGap);
    const int top = Heading->y() + Heading->height() + 12;
    SetBounds(NameArea, kMargin, top, area.width(), area.height());
    NameArea->setVisible(count > 0);
    EmptyLabel->setVisible(count == 0);
    ApplyNotation(m_kanji);
    EmptyLabel->move(kMargin, top);
    const int width = std::max({ area.width(), Heading->width(), EmptyLabel->width() }) + 2 * kMargin;
    const int height = top + (count > 0 ? area.height() : EmptyLabel->height()) + kMargin;
    setFixedSize(width, height);
}

void TNamePicker::Focus(TButton* button)
{
    button->setFocus(Qt::TabFocusReason);
    NameArea->ensureWidgetVisible(button, 0, 0);
}

void TNamePicker::Pick(const QString& name)
{
    const bool thenStart = m_thenStart;
    m_thenStart = false;
    close();
    emit picked(name, thenStart);
}

bool TNamePicker::event(QEvent* event)
{
    // The name with the focus is marked from the first moment, not only once a key has been pressed:
    // a child who picks with the keyboard sees where they start.
    if (event->type() == QEvent::WindowActivate)
        setAttribute(Qt::WA_KeyboardFocusChange);
    return QDialog::event(event);
}

bool TNamePicker::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = dynamic_cast<TButton*>(watched);
    if (button == nullptr || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (PressFocusedButton(this, key))
        return true;
    int by = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        by = -1;
        break;
    case Qt::Key_Right:
        by = 1;
        break;
    case Qt::Key_Up:
        by = -kColumns;
        break;
    case Qt::Key_Down:
        by = kColumns;
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    const auto at = std::find(m_buttons.begin(), m_buttons.end(), button) - m_buttons.begin();
    const auto to = at + by;
    // Up from the top row and down from the last stay put; left and right run on across the rows.
    if (to >= 0 && to < static_cast<std::ptrdiff_t>(m_buttons.size()))
        Focus(m_buttons[static_cast<std::size_t>(to)]);
    return true;
}

void TNamePicker::ApplyNotation(bool kanji)
{
    m_kanji = kanji;
    setWindowTitle(kHeading.In(kanji));
    Heading->SetText(kHeading.In(kanji));
    EmptyLabel->SetText((m_unreadable ? kUnreadable : kNoNames).In(kanji));
}

namespace TestHooks {
const std::vector<TButton*>& NameButtons(const TNamePicker& picker) { return picker.m_buttons; }
}
