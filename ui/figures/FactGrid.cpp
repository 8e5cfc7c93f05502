#include "ui/figures/FactGrid.h"

#include "engine/base/Format.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/TextBatch.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kCell = 22;
constexpr int kLargest = 20;

struct Colours {
    QColor fill;
    QColor ink;
    const char* mark;
};
// By AnswerState: blue and orange stay apart for red-green colour deficiency, dark grey apart from
// both for any reader, and the mark says it again.
const Colours kLooks[] = {
    { QColor(0, 114, 178), Qt::white, "○" },
    { QColor(230, 159, 0), Qt::black, "△" },
    { QColor(64, 64, 64), Qt::white, "×" },
};

// Several pupils: the share of those asked a fact who missed it or were slow on it, up to a quarter,
// up to half, more. Oranges that darken step by step read apart by their lightness alone, and the
// number in the cell says it again; each ink keeps 4.5:1 on its fill.
struct Band {
    int upToQuarters;
    Colours colours;
};
const Band kBands[] = {
    { 1, { QColor(253, 208, 162), Qt::black, "" } },
    { 2, { QColor(241, 105, 19), Qt::black, "" } },
    { 4, { QColor(140, 45, 4), Qt::white, "" } },
};

// The cells not asked yet and the lines between the cells: a light grey with white lines as
// designed on a light window; on a dark one the palette's base with lines of the window's colour,
// so that the grid is no bright block there. The looks above keep their own colours on both: their
// marks read on them anyway.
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

QString Seconds(std::int64_t tenths) { return FromStd(FormatTenthsFromMs(tenths * 100, System().DecimalSeparator())); }

QString Names(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << FromStd(name);
    return list.join(QStringLiteral("、"));
}

} // namespace

FactGrid::FactGrid(char op, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_op(op)
{
    setObjectName(name);
    setFont(ProgramFont(11));
    setMouseTracking(true);
}

template <typename Cell> void FactGrid::Take(const std::map<Fact, Cell>& cells, std::map<Fact, Cell>& mine)
{
    m_cells.clear();
    m_classCells.clear();
    int largest = 10;
    for (const auto& [fact, cell] : cells) {
        if (fact.op != m_op || fact.left > kLargest || fact.right > kLargest)
            continue;
        mine.emplace(fact, cell);
        largest = std::max({ largest, fact.left, fact.right });
    }
    if (m_extent != largest + 1) {
        m_extent = largest + 1;
        updateGeometry();
    }
    update();
}

void FactGrid::SetCells(const std::map<Fact, FactCell>& cells)
{
    m_class = false;
    Take(cells, m_cells);
}

void FactGrid::SetClassCells(const std::map<Fact, ClassFactCell>& cells)
{
    m_class = true;
    Take(cells, m_classCells);
}

void FactGrid::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

std::optional<FactGrid::Look> FactGrid::LookOf(int left, int right) const
{
    const Fact fact { m_op, left, right };
    if (m_class) {
        const auto found = m_classCells.find(fact);
        if (found == m_classCells.end())
            return std::nullopt;
        const ClassFactCell& cell = found->second;
        if (cell.Count() == 0)
            return Look { kLooks[0].fill, kLooks[0].ink, QString::fromUtf8(kLooks[0].mark) };
        for (const Band& band : kBands) {
            if (4 * cell.Count() <= band.upToQuarters * cell.asked)
                return Look { band.colours.fill, band.colours.ink, QString::number(cell.Count()) };
        }
        return std::nullopt; // never: a share is at most all
    }
    const auto found = m_cells.find(fact);
    if (found == m_cells.end())
        return std::nullopt;
    const Colours& look = kLooks[static_cast<int>(found->second.state)];
    return Look { look.fill, look.ink, QString::fromUtf8(look.mark) };
}

QString FactGrid::Mark(int left, int right) const
{
    const auto look = LookOf(left, right);
    return look ? look->mark : QString();
}

QColor FactGrid::Colour(int left, int right) const
{
    const auto look = LookOf(left, right);
    return look ? look->fill : GroundOn(palette()).notAsked;
}

QString FactGrid::ToolTip(int left, int right) const
{
    const Fact fact { m_op, left, right };
    const QString problem = FromStd(FactText(fact));
    if (m_class) {
        const auto found = m_classCells.find(fact);
        if (found == m_classCells.end())
            return problem + QStringLiteral("：まだだれにも出ていません");
        const ClassFactCell& cell = found->second;
        if (cell.Count() == 0)
            return problem + QStringLiteral("：出た %1 人はみな1回で正解").arg(cell.asked);
        QString text = problem + QStringLiteral("：出た %1 人のうち %2 人").arg(cell.asked).arg(cell.Count());
        if (!cell.missed.empty())
            text += QStringLiteral("\nまちがえた：") + Names(cell.missed);
        if (!cell.slow.empty())
            text += QStringLiteral("\n時間がかかった：") + Names(cell.slow);
        return text;
    }
    const auto found = m_cells.find(fact);
    if (found == m_cells.end())
        return problem + QStringLiteral("：まだ出ていません");
    const FactCell& cell = found->second;
    const int firstTry = cell.asked - cell.missed;
    return problem
        + QStringLiteral(
            "：%1 回（1回で正解 %2、うち時間がかかった %3、まちがえた %4）\n平均 %5 秒、いちばん長い %6 秒")
              .arg(cell.asked)
              .arg(firstTry)
              .arg(cell.slow)
              .arg(cell.missed)
              .arg(Seconds((cell.totalTenths + cell.asked / 2) / cell.asked))
              .arg(Seconds(cell.longestTenths));
}

QSize FactGrid::sizeHint() const { return { (m_extent + 1) * kCell + 1, (m_extent + 2) * kCell + 1 }; }

QRect FactGrid::CellRect(int left, int right) const
{
    return { (right + 1) * kCell, (left + 2) * kCell, kCell, kCell };
}

void FactGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, palette());
}

void FactGrid::Paint(QPainter& painter, const QPalette& palette) const
{
    const Ground ground = GroundOn(palette);
    const QColor ink = palette.color(QPalette::WindowText);
    painter.setPen(ink);
    painter.drawText(QRect(0, 0, sizeHint().width(), kCell), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    TextBatch texts(painter.font(), painter.device());
    texts.Add(QRect(0, kCell, kCell, kCell), Qt::AlignCenter, QString(QChar::fromLatin1(m_op)), ink);
    for (int n = 0; n < m_extent; ++n) {
        texts.Add(QRect((n + 1) * kCell, kCell, kCell, kCell), Qt::AlignCenter, QString::number(n), ink);
        texts.Add(QRect(0, (n + 2) * kCell, kCell, kCell), Qt::AlignCenter, QString::number(n), ink);
    }
    for (int left = 0; left < m_extent; ++left) {
        // A row's cells of one colour in one stroke.
        int from = 0;
        QColor fill;
        for (int right = 0; right <= m_extent; ++right) {
            const auto look = right < m_extent ? LookOf(left, right) : std::nullopt;
            const QColor colour = right < m_extent ? (look ? look->fill : ground.notAsked) : QColor();
            if (right > 0 && colour != fill)
                painter.fillRect(CellRect(left, from).united(CellRect(left, right - 1)), fill);
            if (right == 0 || colour != fill) {
                from = right;
                fill = colour;
            }
            if (look && !look->mark.isEmpty())
                texts.Add(CellRect(left, right), Qt::AlignCenter, look->mark, look->ink);
        }
    }
    // The cells' edges as whole lines.
    const int first = kCell;
    const int last = (m_extent + 1) * kCell;
    painter.setPen(ground.lines);
    for (int n = 0; n <= m_extent; ++n) {
        painter.drawLine(first + n * kCell, 2 * kCell, first + n * kCell, last + kCell);
        painter.drawLine(first, (n + 2) * kCell, last, (n + 2) * kCell);
    }
    texts.Draw(painter);
}

bool FactGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    const int right = at.x() / kCell - 1;
    const int left = at.y() / kCell - 2;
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

QString ClassGridLegend(bool kanji, bool onPaper)
{
    // Paper has no mouse to show the names with.
    if (kanji)
        return QStringLiteral("数字＝まちがえたか時間がかかった人数")
            + (onPaper ? QString() : QStringLiteral("（名前はマウスを置くと出ます）"))
            + QStringLiteral("。色は出た人のうちの割合：うすい橙 4分の1まで、橙 半分まで、茶 半分より多い。青 ○ "
                             "出た人はみな1回で正解");
    return QStringLiteral("すうじ＝まちがえたか じかんが かかった にんずう")
        + (onPaper ? QString() : QStringLiteral("（なまえは マウスを おくと でます）"))
        + QStringLiteral(
            "。いろは でた ひとの うちの わりあい：うすい だいだい 4ぶんの1まで、だいだい はんぶんまで、ちゃ "
            "はんぶんより おおい。あお ○ でた ひとは みな 1かいで せいかい");
}
