/*
 * Draws a table of answer results with a title row, a row and a column of numbers, and a square
 * cell for each pair of operands. SetCells filters the results and settles how many numbers a side
 * has; Cell is the one lookup on which colour, mark and tooltip rest. CellRect turns operands into
 * pixels for painting, and event does the reverse for the mouse, so the two must change together.
 */
#include "ui/FactGrid.h"

#include "engine/Format.h"
#include "ui/Contrast.h"
#include "ui/GuiPlatform.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The side of a cell in pixels; the title and the number headings use the same step.
constexpr int kCell = 22;
constexpr int kLargest = 20;

// The mark is UTF-8 text, decoded in Mark, and ink is the pen that draws it on the fill. The table
// below is indexed by the state's number without a range check, so a new state needs a row of its
// own in the same position.
struct Look {
    QColor fill;
    QColor ink;
    const char* mark;
};
// By AnswerState: blue and orange stay apart for red-green colour deficiency, dark grey apart from
// both for any reader, and the mark says it again.
const Look kLooks[] = {
    { QColor(0, 114, 178), Qt::white, "○" },
    { QColor(230, 159, 0), Qt::black, "△" },
    { QColor(64, 64, 64), Qt::white, "×" },
};

// The cells not asked yet and the lines between the cells: a light grey with white lines as
// designed on a light window; on a dark one the palette's base with lines of the window's colour,
// so that the grid is no bright block there. The three looks above keep their own colours on both:
// their marks read on them anyway.
struct Ground {
    QColor notAsked;
    QColor lines;
};
Ground GroundOn(const QPalette& palette)
{
    if (IsDark(palette.color(QPalette::Window)))
        return { palette.color(QPalette::Base), palette.color(QPalette::Window) };
    return { QColor(238, 238, 238), QColor(255, 255, 255) };
}

// The formatter takes milliseconds: 25 tenths go in as 2500.
QString Seconds(std::int64_t tenths) { return FromStd(FormatTenthsFromMs(tenths * 100, System().DecimalSeparator())); }

} // namespace

FactGrid::FactGrid(char op, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_op(op)
{
    setObjectName(name);
    setFont(ProgramFont(11));
    setMouseTracking(true);
}

void FactGrid::SetCells(const std::map<Fact, FactCell>& cells)
{
    m_cells.clear();
    // Starting at 10 gives the grid its least extent of 11, even with no cells. A fact with 12 as
    // an operand raises the extent to 13.
    int largest = 10;
    for (const auto& [fact, cell] : cells) {
        if (fact.op != m_op || fact.left > kLargest || fact.right > kLargest)
            continue;
        m_cells.emplace(fact, cell);
        largest = std::max({ largest, fact.left, fact.right });
    }
    // The size hint depends on the extent, so the layout is told just when that changes.
    if (m_extent != largest + 1) {
        m_extent = largest + 1;
        updateGeometry();
    }
    update();
}

void FactGrid::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

// Null means that the fact was not among the cells last set, which the callers show as not asked
// yet.
const FactCell* FactGrid::Cell(int left, int right) const
{
    const auto found = m_cells.find(Fact { m_op, left, right });
    return found == m_cells.end() ? nullptr : &found->second;
}

QString FactGrid::Mark(int left, int right) const
{
    const FactCell* cell = Cell(left, right);
    return cell == nullptr ? QString() : QString::fromUtf8(kLooks[static_cast<int>(cell->state)].mark);
}

QColor FactGrid::Colour(int left, int right) const
{
    const FactCell* cell = Cell(left, right);
    return cell == nullptr ? GroundOn(palette()).notAsked : kLooks[static_cast<int>(cell->state)].fill;
}

QString FactGrid::ToolTip(int left, int right) const
{
    const FactCell* cell = Cell(left, right);
    const QString problem = QStringLiteral("%1%2%3").arg(left).arg(QChar::fromLatin1(m_op)).arg(right);
    if (cell == nullptr)
        return problem + QStringLiteral("：まだ出ていません");
    // Slow answers are among these too: with 10 asked, 2 missed and 3 slow, 8 were right at the
    // first try, 3 of them slowly.
    const int firstTry = cell->asked - cell->missed;
    return problem
        + QStringLiteral(
            "：%1 回（1回で正解 %2、うち時間がかかった %3、まちがえた %4）\n平均 %5 秒、いちばん長い %6 秒")
              .arg(cell->asked)
              .arg(firstTry)
              .arg(cell->slow)
              .arg(cell->missed)
              .arg(Seconds((cell->totalTenths + cell->asked / 2) / cell->asked))
              .arg(Seconds(cell->longestTenths));
}

// One column more than the numbers for the headings, two rows more for title and headings, and a
// pixel for the last outline. An extent of 11 gives 265 x 287.
QSize FactGrid::sizeHint() const { return { (m_extent + 1) * kCell + 1, (m_extent + 2) * kCell + 1 }; }

QRect FactGrid::CellRect(int left, int right) const
{
    // Left 2 and right 5 give x = 6 * 22 = 132 and y = 4 * 22 = 88.
    return { (right + 1) * kCell, (left + 2) * kCell, kCell, kCell };
}

void FactGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Ground ground = GroundOn(palette());
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(ink);
    painter.drawText(QRect(0, 0, width(), kCell), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.drawText(QRect(0, kCell, kCell, kCell), Qt::AlignCenter, QString(QChar::fromLatin1(m_op)));
    for (int n = 0; n < m_extent; ++n) {
        painter.drawText(QRect((n + 1) * kCell, kCell, kCell, kCell), Qt::AlignCenter, QString::number(n));
        painter.drawText(QRect(0, (n + 2) * kCell, kCell, kCell), Qt::AlignCenter, QString::number(n));
    }
    for (int left = 0; left < m_extent; ++left) {
        for (int right = 0; right < m_extent; ++right) {
            const QRect r = CellRect(left, right);
            const FactCell* cell = Cell(left, right);
            painter.fillRect(r, Colour(left, right));
            painter.setPen(ground.lines);
            // The outline reaches one pixel past the rectangle, onto the first pixels of the next
            // cells, so neighbours share a line. No brush is set, so the fill stays.
            painter.drawRect(r);
            if (cell != nullptr) {
                painter.setPen(kLooks[static_cast<int>(cell->state)].ink);
                painter.drawText(r, Qt::AlignCenter, Mark(left, right));
            }
        }
    }
}

bool FactGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    // The inverse of CellRect: x 140 and y 95 give right 6 - 1 = 5 and left 4 - 2 = 2. The heading
    // rows and column come out negative and are turned away below.
    const int right = at.x() / kCell - 1;
    const int left = at.y() / kCell - 2;
    // The cell's rectangle goes along so that the tip vanishes once the mouse leaves that cell.
    if (left >= 0 && right >= 0 && left < m_extent && right < m_extent)
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(), ToolTip(left, right), this, CellRect(left, right));
    else
        QToolTip::hideText();
    return true;
}

QString FactGridLegend(bool kanji)
{
    return kanji ? QStringLiteral("青 ○ 1回で正解　橙 △ 1回で正解（時間がかかった）　灰 × まちがえた")
                 : QStringLiteral(
                     "あお ○ 1かいで せいかい　だいだい △ 1かいで せいかい（じかんが かかった）　はい × まちがえた");
}
