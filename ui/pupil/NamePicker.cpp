#include "ui/pupil/NamePicker.h"

#include "engine/base/Notation.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/PupilTurn.h"
#include "engine/quiz/QuizState.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/DetachedWork.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"
#include "ui/pupil/SizePresets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const NotationText kHeading { "なまえを えらんでね", "名前を選んでください" };
const NotationText kNoNames { "めいぼに なまえが ありません", "名簿に名前がありません" };
const NotationText kUnreadable { "めいぼが よめません", "名簿を読み込めません" };
const NotationText kUnreached { "クラスの フォルダーに つながりません", "クラスのフォルダーにつながりません" };
const NotationText kKept { "クラスの フォルダーに つながらないので、まえに よんだ めいぼです",
    "クラスのフォルダーにつながらないので、前に読んだ名簿です" };

// The keys of the main window: their size, their font and the narrower of their gaps.
constexpr QSize kName = kStandard.key;
constexpr int kGap = 8;
constexpr int kMargin = 16;
constexpr int kHeadingPixels = 27; // the size of the main window's headings
// Names stay whole on one line down to this size (15 pt), which a first-grader reads from the chair:
// a short name broken in two reads as two words. Below it a long name goes on two lines instead.
constexpr int kLeastOneLinePixels = 20;

// A name as a button shows it: an '&' is a letter of the name, not an access key.
QString Caption(const QString& name)
{
    QString caption = name;
    return caption.replace(u'&', QStringLiteral("&&"));
}

// The name on two lines, broken where the wider line is the narrowest: at a blank where there is
// one (the blank itself gone), else between two characters as a reader sees them.
QString OnTwoLines(const QString& name, const QFont& font)
{
    const QFontMetrics metrics(font);
    QString best;
    int bestWidth = std::numeric_limits<int>::max();
    const auto consider = [&](qsizetype end, qsizetype start) {
        const QString first = name.left(end);
        const QString second = name.mid(start);
        if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
            return;
        // Of breaks as wide, the later: the longer line first, as text wraps.
        const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width <= bestWidth) {
            bestWidth = width;
            best = Caption(first) + u'\n' + Caption(second);
        }
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u' ' || name[i] == QChar(0x3000))
            consider(i, i + 1);
    }
    if (!best.isEmpty())
        return best;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < name.size(); at = graphemes.toNextBoundary())
        consider(at, at);
    return best.isEmpty() ? Caption(name) : best;
}

// A name's button, with a focus mark that a child sees across the room: a thick frame in the
// selection's colour, kept apart from the button's face.
class NameButton : public TButton {
public:
    using TButton::TButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(FocusMarkColour(palette()), kFocusMarkWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // At the button's edge, outside the room its caption stands in.
        const qreal inset = kFocusMarkWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
    }
};

} // namespace

QColor FocusMarkColour(const QPalette& palette)
{
    // The focus is in an active window: its colours, whatever group the palette is in when asked.
    return KeepContrast(palette.color(QPalette::Active, QPalette::Highlight),
        palette.color(QPalette::Active, QPalette::Button), kGraphicsContrast);
}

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
    KeptNote = new TLabel("KeptNote", this);
    KeptNote->setFont(ProgramFont(16));
    KeptNote->hide();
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

void TNamePicker::ShowAbove(const QWidget* owner, PickReason reason)
{
    delete m_reading; // a read asked for before is let go of
    m_reading = nullptr;
    m_owner = owner;
    m_reason = reason;
    m_answered = false;
    const std::string folder = user.classFolder;
    auto read = std::make_shared<ClassList>();
    m_reading = new DetachedWork(
        this,
        [read, folder](DetachedWork::Control&) {
            if (!folder.empty())
                *read = ReadClassListOrKept(folder);
        },
        [this, read](std::exception_ptr) {
            m_reading->deleteLater();
            m_reading = nullptr;
            Answer(*read, false);
        });
    // The copy on this machine is read on the GUI thread: it is on this machine's own disk.
    QTimer::singleShot(kMomentMs, m_reading, [this, folder] {
        if (!m_answered)
            Answer(KeptClassList(folder), true);
    });
}

void TNamePicker::Answer(const ClassList& list, bool stalled)
{
    // A read that answers after the pupil has closed the names of the copy, or picked one of them,
    // changes nothing.
    if (m_answered && !isVisible())
        return;
    const bool shown = isVisible();
    m_answered = true;
    qCInfo(lcLayout).noquote() << "class folder" << FromStd(user.classFolder) << "with" << list.names.size()
                               << (list.keptHere ? "names on the copy of its list on this machine"
                                                 : "names on its list");
    if (!list.error.empty())
        qCInfo(lcFiles).noquote() << "class list not read:" << FromStd(user.classFolder + kClassListName)
                                  << FromStd(list.error);
    m_kept = list.keptHere && list.present;
    m_unreached = stalled && !m_kept;
    if (!shown && m_reason != PickReason::Menu && list.names.empty() && !m_unreached) {
        emit unshown(m_reason);
        return;
    }
    m_thenStart = m_reason == PickReason::Start;
    // A read that answers late keeps the keyboard on the name it was on.
    const auto focused = std::find(m_buttons.begin(), m_buttons.end(), QApplication::focusWidget());
    const QString focusedName = focused != m_buttons.end() ? (*focused)->text() : QString();
    Fill(list);
    if (!shown)
        ShowModeless(this, m_owner, m_placed, [this] { return CentredOn(m_owner, this); });
    // The child who just finished goes on with one press; anyone else moves to their own name.
    TButton* first = m_buttons.empty() ? nullptr : m_buttons.front();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (ToStd(m_names[i]) == PupilToOffer())
            first = m_buttons[i];
    }
    for (TButton* button : m_buttons) {
        if (!focusedName.isEmpty() && button->text() == focusedName)
            first = button;
    }
    if (first != nullptr)
        Focus(first);
}

void TNamePicker::Fill(const ClassList& list)
{
    for (TButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_names.clear();
    m_unreadable = !list.error.empty();
    const int count = static_cast<int>(list.names.size());
    for (int i = 0; i < count; ++i) {
        const QRect bounds((i % kColumns) * (kName.width() + kGap), (i / kColumns) * (kName.height() + kGap),
            kName.width(), kName.height());
        const QString name = FromStd(list.names[static_cast<std::size_t>(i)]);
        auto* button = new NameButton(
            QStringLiteral("Name%1").arg(i + 1), Caption(name), bounds, PointsToPixels(kStandard.keyPoints), m_grid);
        button->setAutoDefault(false);
        button->setAccessibleName(name);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, name] { Pick(name); });
        m_buttons.push_back(button);
        m_names.push_back(name);
        button->show();
    }
    FitNames();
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
    KeptNote->setVisible(m_kept);
    KeptNote->move(kMargin, Heading->y() + Heading->height() + 4);
    const int top = (m_kept ? KeptNote->y() + KeptNote->height() : Heading->y() + Heading->height()) + 12;
    SetBounds(NameArea, kMargin, top, area.width(), area.height());
    NameArea->setVisible(count > 0);
    EmptyLabel->setVisible(count == 0);
    ApplyNotation(m_kanji);
    EmptyLabel->move(kMargin, top);
    const int width = std::max({ area.width(), Heading->width(), EmptyLabel->width(), m_kept ? KeptNote->width() : 0 })
        + 2 * kMargin;
    const int height = top + (count > 0 ? area.height() : EmptyLabel->height()) + kMargin;
    setFixedSize(width, height);
}

// One size for every name, so that no child's name looks smaller than another's: the largest, from
// the keys' own down, at which every name fits its button on one line; where that is too small to
// read, the largest at which each fits on one line or on two.
void TNamePicker::FitNames()
{
    if (m_buttons.empty())
        return;
    QStyleOptionButton option;
    option.initFrom(m_buttons.front());
    const QSize room = CaptionRoom(m_buttons.front(), option).size();
    const int designed = PointsToPixels(kStandard.keyPoints);
    QFont font = m_buttons.front()->font();
    font.setPixelSize(designed);
    int oneLine = designed;
    int twoLines = designed;
    for (const QString& name : m_names) {
        const int whole = FittingPixels(font, Caption(name), room, designed);
        oneLine = std::min(oneLine, whole);
        twoLines = std::min(twoLines,
            whole == designed ? whole : std::max(whole, FittingPixels(font, OnTwoLines(name, font), room, designed)));
    }
    const int pixels = oneLine >= kLeastOneLinePixels ? oneLine : twoLines;
    font.setPixelSize(pixels);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const QString& name = m_names[i];
        const bool fits = FittingPixels(font, Caption(name), room, pixels) == pixels;
        m_buttons[i]->SetText(fits ? Caption(name) : OnTwoLines(name, font));
        m_buttons[i]->SetFontPixels(pixels);
    }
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
    EmptyLabel->SetText((m_unreached ? kUnreached : m_unreadable ? kUnreadable : kNoNames).In(kanji));
    KeptNote->SetText(kKept.In(kanji));
}

namespace TestHooks {
const std::vector<TButton*>& NameButtons(const TNamePicker& picker) { return picker.m_buttons; }
}
