#include "ui/figures/FactGridPicture.h"

#include "ui/figures/FigureColours.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/TextBatch.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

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
    { kFiguresBlue, Qt::white, "○" },
    { kFiguresOrange, Qt::black, "△" },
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

// A pupil's practice, by FactStage: not yet asked a grey that reads apart from the empty cells of the
// facts outside the set by its mark, being learnt the orange of a slow answer, known the blue of a
// first try.
const Colours kStages[] = {
    { QColor(208, 208, 208), Qt::black, "－" },
    { kFiguresOrange, Qt::black, "△" },
    { kFiguresBlue, Qt::white, "◎" },
};
// Several pupils: the share of them who know a fact, none, up to half, more, all; blues that darken
// with it, the number in the cell saying it again.
const Colours kKnownBands[] = {
    { QColor(208, 208, 208), Qt::black, "" },
    { QColor(198, 219, 239), Qt::black, "" },
    { QColor(107, 174, 214), Qt::black, "" },
    { kFiguresBlue, Qt::white, "" },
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

constexpr int kRingWidth = 2;

bool NeedsRing(const QColor& fill, const QColor& notAsked, const QColor& lines, const QColor& window)
{
    for (const QColor& around : { notAsked, lines, window }) {
        if (ContrastRatio(fill, around) < kGraphicsContrast)
            return true;
    }
    return false;
}

} // namespace

FactGridPicture::FactGridPicture(char op)
    : m_op(op)
{
}

template <typename Of> bool FactGridPicture::Take(const std::map<Fact, Of>& cells, std::map<Fact, Of>& mine)
{
    m_cells.clear();
    m_classCells.clear();
    m_fluencyCells.clear();
    m_classFluencyCells.clear();
    int largest = 10;
    for (const auto& [fact, cell] : cells) {
        if (fact.op != m_op || fact.left > kLargest || fact.right > kLargest)
            continue;
        mine.emplace(fact, cell);
        largest = std::max({ largest, fact.left, fact.right });
    }
    const bool grown = m_extent != largest + 1;
    m_extent = largest + 1;
    return grown;
}

bool FactGridPicture::SetCells(const std::map<Fact, FactCell>& cells)
{
    m_class = false;
    m_fluency = false;
    return Take(cells, m_cells);
}

bool FactGridPicture::SetClassCells(const std::map<Fact, ClassFactCell>& cells)
{
    m_class = true;
    m_fluency = false;
    return Take(cells, m_classCells);
}

bool FactGridPicture::SetFluency(const std::vector<FactProgress>& facts)
{
    std::map<Fact, FactProgress> cells;
    for (const FactProgress& p : facts)
        cells.emplace(p.fact, p);
    m_class = false;
    m_fluency = true;
    return Take(cells, m_fluencyCells);
}

bool FactGridPicture::SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils)
{
    std::map<Fact, ClassFactFluency> cells;
    for (const ClassFactFluency& f : facts)
        cells.emplace(f.fact, f);
    m_class = true;
    m_fluency = true;
    m_pupils = pupils;
    return Take(cells, m_classFluencyCells);
}

template <typename Of> const Of* FactGridPicture::Find(const std::map<Fact, Of>& cells, int left, int right) const
{
    const auto found = cells.find({ m_op, left, right });
    return found == cells.end() ? nullptr : &found->second;
}

const FactProgress* FactGridPicture::FluencyCell(int left, int right) const
{
    return Find(m_fluencyCells, left, right);
}

const ClassFactFluency* FactGridPicture::ClassFluencyCell(int left, int right) const
{
    return Find(m_classFluencyCells, left, right);
}

void FactGridPicture::SetTitle(const QString& title) { m_title = title; }

const FactCell* FactGridPicture::Cell(int left, int right) const
{
    const auto found = m_cells.find({ m_op, left, right });
    return found == m_cells.end() ? nullptr : &found->second;
}

const ClassFactCell* FactGridPicture::ClassCell(int left, int right) const
{
    const auto found = m_classCells.find({ m_op, left, right });
    return found == m_classCells.end() ? nullptr : &found->second;
}

std::optional<FactGridPicture::Look> FactGridPicture::LookOf(int left, int right) const
{
    if (m_fluency && m_class) {
        const ClassFactFluency* cell = ClassFluencyCell(left, right);
        if (cell == nullptr)
            return std::nullopt;
        const int band = cell->known == 0 ? 0 : cell->known >= m_pupils ? 3 : 2 * cell->known <= m_pupils ? 1 : 2;
        const Colours& look = kKnownBands[band];
        return Look { look.fill, look.ink, QString::number(cell->known) };
    }
    if (m_fluency) {
        const FactProgress* cell = FluencyCell(left, right);
        if (cell == nullptr)
            return std::nullopt;
        const Colours& look = kStages[static_cast<int>(cell->stage)];
        return Look { look.fill, look.ink, QString::fromUtf8(look.mark) };
    }
    if (m_class) {
        const ClassFactCell* cell = ClassCell(left, right);
        if (cell == nullptr)
            return std::nullopt;
        if (cell->Count() == 0)
            return Look { kLooks[0].fill, kLooks[0].ink, QString::fromUtf8(kLooks[0].mark) };
        for (const Band& band : kBands) {
            if (4 * cell->Count() <= band.upToQuarters * cell->asked)
                return Look { band.colours.fill, band.colours.ink, QString::number(cell->Count()) };
        }
        return std::nullopt; // never: a share is at most all
    }
    const FactCell* cell = Cell(left, right);
    if (cell == nullptr)
        return std::nullopt;
    const Colours& look = kLooks[static_cast<int>(cell->state)];
    return Look { look.fill, look.ink, QString::fromUtf8(look.mark) };
}

QColor FactGridPicture::NotAskedColour(const QPalette& palette) { return GroundOn(palette).notAsked; }

std::optional<std::pair<int, int>> FactGridPicture::CellAt(const QPoint& at) const
{
    const int right = at.x() / kCell - 1;
    const int left = at.y() / kCell - 2;
    if (at.x() < 0 || at.y() < 0 || left < 0 || right < 0 || left >= m_extent || right >= m_extent)
        return std::nullopt;
    return std::pair { left, right };
}

QSize FactGridPicture::Size() const { return { (m_extent + 1) * kCell + 1, (m_extent + 2) * kCell + 1 }; }

QRect FactGridPicture::CellRect(int left, int right)
{
    return { (right + 1) * kCell, (left + 2) * kCell, kCell, kCell };
}

void FactGridPicture::Paint(QPainter& painter, const QPalette& palette) const
{
    const Ground ground = GroundOn(palette);
    const QColor ink = palette.color(QPalette::WindowText);
    painter.setPen(ink);
    painter.drawText(QRect(0, 0, Size().width(), kCell), Qt::AlignLeft | Qt::AlignVCenter, m_title);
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
    // A cell whose colour is too near the cells around it (the cells not asked and the lines between
    // them) or the window, as an orange on a light window or the grey on a dark one, is ringed in the
    // ink of its mark: each cell then stands 3:1 apart from every neighbour and from the window.
    const QColor window = palette.color(QPalette::Window);
    for (int left = 0; left < m_extent; ++left) {
        for (int right = 0; right < m_extent; ++right) {
            const auto look = LookOf(left, right);
            if (!look || !NeedsRing(look->fill, ground.notAsked, ground.lines, window))
                continue;
            const QRect ring = CellRect(left, right).adjusted(1, 1, 0, 0);
            painter.fillRect(ring.x(), ring.y(), ring.width(), kRingWidth, look->ink);
            painter.fillRect(ring.x(), ring.bottom() - kRingWidth + 1, ring.width(), kRingWidth, look->ink);
            painter.fillRect(ring.x(), ring.y(), kRingWidth, ring.height(), look->ink);
            painter.fillRect(ring.right() - kRingWidth + 1, ring.y(), kRingWidth, ring.height(), look->ink);
        }
    }
    texts.Draw(painter);
}

QString FactGridLegend() { return QStringLiteral("青 ○ 1回で正解　橙 △ 1回で正解（時間がかかった）　灰 × まちがえた"); }

QString ClassGridLegend(bool onPaper)
{
    // Paper has no mouse to show the names with.
    return QStringLiteral("数字＝まちがえたか時間がかかった人数")
        + (onPaper ? QString() : QStringLiteral("（名前はマウスを置くと出ます）"))
        + QStringLiteral("。色は出た人のうちの割合：うすい橙 4分の1まで、橙 半分まで、茶 半分より多い。青 ○ "
                         "出た人はみな1回で正解");
}

QString FluencyLegend()
{
    return QStringLiteral(
        "青 ◎ 覚えた（1回目ですらすら、ちがう日に2回続けて）　橙 △ 練習中（まちがえたか、すらすらの時間を"
        "過ぎたか、すらすらがまだ1日だけ）　灰 － まだ出ていない。空いたところは練習する問題にない");
}

QString ClassFluencyLegend(bool onPaper)
{
    return QStringLiteral("数字＝覚えた人数")
        + (onPaper ? QString() : QStringLiteral("（練習中とまだの人数はマウスを置くと出ます）"))
        + QStringLiteral("。色は選んだ人のうちの割合：灰 だれも、うすい青 半分まで、青 半分より多い、濃い青 全員。"
                         "空いたところは練習する問題にない");
}
