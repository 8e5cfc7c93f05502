#include "ui/report/Report.h"

#include "engine/base/FileIo.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/figures/RunChart.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/TextBatch.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// A page is laid out in points (1/72 inch), whatever the device's resolution; a font's pixel size
// counts in points too, since the painter's scale applies to text as to lines.
constexpr double kPointsPerInch = 72.0;
constexpr double kMarginMm = 15.0;
constexpr double kGap = 8.0;
constexpr double kFooter = 14.0;
constexpr double kHeader = 34.0; // the name or the class, and the line under it
constexpr double kRow = 13.0; // a row of the class table
// The class page's grids, each this wide, and what stands with them: a heading and the legend.
constexpr double kClassGridWidth = 200.0;
constexpr double kClassGridBlock = 16.0 + kClassGridWidth * 13.0 / 12.0 + 4.0 + 40.0;
// The facts to practise, each in a cell of its own.
constexpr double kFactWidth = 42.5;
constexpr double kFactHeight = 14.0;

const NotationText kClassTitle { "クラスの きろく", "クラスの記録" };
const NotationText kGoesOn { "（つづき）", "（つづき）" };
const NotationText kPeriodWord { "きかん", "期間" };
const NotationText kAllRuns { "ぜんぶ", "全部" };
const NotationText kPupils { "%1 にん", "%1 人" };
const NotationText kClassGrids { "みんなが まちがえたか じかんが かかった もんだい",
    "みんながまちがえたか時間がかかった問題" };
const NotationText kChartTitle { "1かいで せいかいの わりあい（%）と まんなかの じかん（びょう）",
    "1回で正解の割合（%）と中央値（秒）" };
const NotationText kPractiseTitle { "れんしゅう すると よい もんだい（まちがえたか じかんが かかった もんだい）",
    "練習するとよい問題（まちがえたか時間がかかった問題）" };
const NotationText kNothingToPractise { "まちがえた もんだいも じかんが かかった もんだいも ありません",
    "まちがえた問題も時間がかかった問題もありません" };
const NotationText kMore { "ほか %1 もん", "ほか %1 問" };
const NotationText kUnreadable { "よめない きろく %1", "読めない記録 %1" };
const NotationText kBeingWritten { "かきこみちゅう %1", "書き込み中 %1" };
const NotationText kNoRuns { "この きかんの きろくは ありません", "この期間の記録はありません" };
const NotationText kNotesWord { "めも：", "備考：" };

QString In(const NotationText& text, bool kanji) { return QString::fromUtf8(text.In(kanji)); }

QFont Font(int points, bool bold = false)
{
    QFont font = ProgramFont(points);
    font.setBold(bold);
    return font;
}

QString DayText(const Day& day)
{
    return QStringLiteral("%1/%2/%3").arg(day.year).arg(day.month, 2, 10, QChar('0')).arg(day.day, 2, 10, QChar('0'));
}

// The rows of the class table on each of the class's pages: the first page holds the grids below its
// rows, the others rows alone.
std::vector<std::pair<std::size_t, std::size_t>> ClassPlan(std::size_t pupils, double height)
{
    // Less the two rows of the columns' heads.
    const auto fit = [](double room) { return static_cast<std::size_t>(std::max(1.0, std::floor(room / kRow) - 2)); };
    const std::size_t first = fit(height - kFooter - kHeader - kClassGridBlock - kGap);
    const std::size_t more = fit(height - kFooter - kHeader);
    std::vector<std::pair<std::size_t, std::size_t>> pages { { 0, std::min(pupils, first) } };
    for (std::size_t from = first; from < pupils; from += more)
        pages.emplace_back(from, std::min(pupils, from + more));
    return pages;
}

// The printable area of A4 with the report's margins, in points.
QSizeF A4Area()
{
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    return layout.paintRect(QPageLayout::Point).size();
}

// The figures of every pupil over the period, and the grid of all of them.
struct ClassFigures {
    std::vector<PupilFigures> rows;
    std::map<Fact, ClassFactCell> cells;
};
ClassFigures FigureClass(const ReportSource& source)
{
    ClassFigures figures;
    for (const ReportPupil& pupil : source.pupils)
        figures.rows.push_back(FiguresOf(pupil.runs, source.period));
    if (!source.ofClass)
        return figures;
    std::vector<NamedFigures> named;
    for (std::size_t i = 0; i < figures.rows.size(); ++i)
        named.push_back({ &source.pupils[i].name, &figures.rows[i] });
    figures.cells = ClassFactCells(named);
    return figures;
}

// A chart's axis from 0 in round steps, as Qt Charts makes a value axis's numbers nice: a range
// rounded up to 1, 2 or 5 times a power of ten, cut into about four steps of such a number.
struct NiceScale {
    double step = 1;
    double top = 4;
    int ticks = 5;
};
double NiceNumber(double x, bool up)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / power;
    if (up)
        return (q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10) * power;
    return (q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10) * power;
}
NiceScale NiceScaleOf(double largest)
{
    NiceScale scale;
    scale.step = NiceNumber(NiceNumber(largest, true) / 4, false);
    scale.ticks = static_cast<int>(std::ceil(largest / scale.step)) + 1;
    scale.top = scale.step * (scale.ticks - 1);
    return scale;
}

// A mark a run over a month or so of runs.
constexpr qsizetype kMarkedRuns = 31;

class ReportPainter {
public:
    ReportPainter(QPainter& painter, const QSizeF& area, const ReportSource& source, bool kanji, int pages)
        : m_painter(painter)
        , m_width(area.width())
        , m_height(area.height())
        , m_source(source)
        , m_kanji(kanji)
        , m_pages(pages)
        , m_addition('+', QStringLiteral("AdditionGrid"), nullptr)
        , m_subtraction('-', QStringLiteral("SubtractionGrid"), nullptr)
    {
        m_paper.setColor(QPalette::Window, Qt::white);
        m_paper.setColor(QPalette::Base, Qt::white);
        m_paper.setColor(QPalette::WindowText, Qt::black);
        m_addition.SetTitle(In(kAddition, kanji));
        m_subtraction.SetTitle(In(kSubtraction, kanji));
    }

    void ClassPage(int page, const ClassFigures& figures, std::size_t from, std::size_t to)
    {
        Header(QString::fromStdString(m_source.title) + QStringLiteral("　") + In(kClassTitle, m_kanji)
                + (from > 0 ? In(kGoesOn, m_kanji) : QString()),
            {}, PeriodText() + QStringLiteral("　") + In(kPupils, m_kanji).arg(m_source.pupils.size()));
        const double below = ClassTable(figures, from, to, kHeader);
        if (from == 0) {
            // Right under the table: the plan left room for it there.
            double y = below + kGap;
            Text(QRectF(0, y, m_width, 14), Font(10, true), Qt::AlignLeft | Qt::AlignVCenter, In(kClassGrids, m_kanji));
            y += 16;
            m_addition.SetClassCells(figures.cells);
            m_subtraction.SetClassCells(figures.cells);
            const double left = (m_width - 2 * kClassGridWidth - 2 * kGap) / 2;
            const double gridsHeight = std::max(Grid(m_addition, QPointF(left, y), kClassGridWidth),
                Grid(m_subtraction, QPointF(left + kClassGridWidth + 2 * kGap, y), kClassGridWidth));
            Legend(ClassGridLegend(m_kanji, true), y + gridsHeight + 4);
        }
        Footer(page);
    }

    void PupilPage(int page, const ReportPupil& pupil, const PupilFigures& figures)
    {
        std::vector<const RunRecord*> counted;
        for (const RunPtr& run : pupil.runs) {
            if (run->error.empty())
                counted.push_back(run.get());
        }
        Header(QString::fromStdString(pupil.name),
            m_source.ofClass ? QString::fromStdString(m_source.title) : QString(), PeriodText());
        double y = Summary(figures, kHeader);

        Text(QRectF(0, y, m_width, 14), Font(10, true), Qt::AlignLeft | Qt::AlignVCenter, In(kChartTitle, m_kanji));
        y += 16;
        Chart(counted, QRectF(0, y, m_width, 190));
        y += 190 + kGap;

        m_addition.SetCells(figures.facts);
        m_subtraction.SetCells(figures.facts);
        const double gridWidth = (m_width - 2 * kGap) / 2;
        const double gridsHeight = std::max(Grid(m_addition, QPointF(0, y), gridWidth),
            Grid(m_subtraction, QPointF(m_width - gridWidth, y), gridWidth));
        y += gridsHeight + 4;
        y = Legend(FactGridLegend(m_kanji), y) + kGap;

        Text(QRectF(0, y, m_width, 14), Font(10, true), Qt::AlignLeft | Qt::AlignVCenter, In(kPractiseTitle, m_kanji));
        y += 16;
        Facts(PractiseFacts(counted), QRectF(0, y, m_width, m_height - kFooter - y));
        Footer(page);
    }

private:
    void Text(const QRectF& rect, const QFont& font, int flags, const QString& text)
    {
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        m_painter.drawText(rect, flags, text);
    }

    // Cut with "…" where it would not fit.
    void Line(const QRectF& rect, const QFont& font, int flags, const QString& text)
    {
        const QString fitted = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
        Text(rect, font, flags | Qt::TextSingleLine, fitted);
    }

    QString PeriodText() const
    {
        // A period without an end runs to the first or last run there is.
        std::optional<Day> first = m_source.period.first;
        std::optional<Day> last = m_source.period.last;
        for (const ReportPupil& pupil : m_source.pupils) {
            if (pupil.runs.empty())
                continue;
            const Day newest = DayOf(pupil.runs.front()->when);
            const Day oldest = DayOf(pupil.runs.back()->when);
            if (!m_source.period.first && (!first || oldest < *first))
                first = oldest;
            if (!m_source.period.last && (!last || newest > *last))
                last = newest;
        }
        const QString word = In(kPeriodWord, m_kanji) + QStringLiteral("：");
        if (!first || !last)
            return word + In(kAllRuns, m_kanji);
        return word + DayText(*first) + QStringLiteral(" 〜 ") + DayText(*last);
    }

    void Header(const QString& name, const QString& above, const QString& period)
    {
        const double right = 260;
        Line(QRectF(0, 0, m_width - right - kGap, 26), Font(18, true), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!above.isEmpty())
            Line(QRectF(m_width - right, 0, right, 13), Font(10), Qt::AlignRight | Qt::AlignVCenter, above);
        Line(QRectF(m_width - right, 13, right, 13), Font(10), Qt::AlignRight | Qt::AlignVCenter, period);
        m_painter.setPen(QPen(Qt::black, 0.8));
        m_painter.drawLine(QPointF(0, 28), QPointF(m_width, 28));
    }

    void Footer(int page)
    {
        const QRectF rect(0, m_height - 10, m_width, 10);
        Text(rect, Font(8), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("数遊帳"));
        Text(rect, Font(8), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(page).arg(m_pages));
    }

    // The figures as the records window heads them, in boxes across the page; the y below them.
    double Summary(const PupilFigures& figures, double y)
    {
        QStringList heads { In(kPupilColumns[kRuns], m_kanji) };
        QStringList values { QString::number(figures.runs) };
        for (int c = 1; c <= 5; ++c)
            heads << In(kRunColumns[c], m_kanji);
        values << FigureTexts(figures.summary);
        const double width = m_width / static_cast<double>(heads.size());
        m_painter.setPen(QPen(Qt::black, 0.5));
        for (int i = 0; i < heads.size(); ++i) {
            const QRectF box(i * width, y, width, 38);
            m_painter.setPen(QPen(Qt::black, 0.5));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
            Line(box.adjusted(3, 2, -3, -24), Font(8), Qt::AlignLeft | Qt::AlignVCenter, heads[i]);
            Line(box.adjusted(3, 14, -4, -2), Font(15), Qt::AlignRight | Qt::AlignVCenter, values[i]);
        }
        y += 38;
        QStringList notes;
        if (figures.unreadable > 0)
            notes << In(kUnreadable, m_kanji).arg(figures.unreadable);
        if (figures.beingWritten > 0)
            notes << In(kBeingWritten, m_kanji).arg(figures.beingWritten);
        if (!notes.isEmpty())
            Line(QRectF(0, y + 1, m_width, 12), Font(9), Qt::AlignLeft | Qt::AlignVCenter,
                In(kNotesWord, m_kanji) + notes.join(QStringLiteral("、")));
        return y + 14;
    }

    // The window's chart drawn straight in lines and text: the first-try percent against the left
    // axis (0 to 100) and the median seconds against the right, each run a point in time, a day
    // either side, in the window's colours on white. Qt Charts would lay out a scene for every page,
    // which made the chart most of what a report cost.
    void Chart(const std::vector<const RunRecord*>& runs, const QRectF& rect)
    {
        QList<QPointF> percent;
        QList<QPointF> median;
        ChartPoints(runs, percent, median);
        if (percent.isEmpty()) {
            // On screen the chart then spans today; on paper that date would read as a run.
            m_painter.setPen(QPen(Qt::black, 0.5));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(rect);
            Text(rect, Font(11), Qt::AlignCenter, In(kNoRuns, m_kanji));
            return;
        }
        const QFont font = Font(8);
        const QFontMetricsF metrics(font);
        const double line = metrics.height();

        // The axes' ranges and steps, as the window's chart sets them.
        double slowest = 1.0;
        for (const QPointF& p : median)
            slowest = std::max(slowest, p.y());
        const NiceScale seconds = NiceScaleOf(slowest * 1.2);
        constexpr double kDayMs = 24.0 * 60 * 60 * 1000;
        const double from = percent.front().x() - kDayMs;
        const double to = percent.back().x() + kDayMs;
        const auto days = static_cast<qint64>(std::llround((percent.back().x() - percent.front().x()) / kDayMs));
        const int timeTicks = static_cast<int>(std::clamp<qint64>(days + 3, 3, 7));
        const QString dateFormat = days > 300 ? QStringLiteral("yyyy/MM") : QStringLiteral("MM/dd");

        QStringList secondsLabels;
        for (int i = 0; i < seconds.ticks; ++i)
            secondsLabels << QString::number(seconds.step * i, 'f', 1);
        double rightLabels = 0;
        for (const QString& label : secondsLabels)
            rightLabels = std::max(rightLabels, metrics.horizontalAdvance(label));
        const double legend = line + 8;
        const QRectF area(
            QPointF(rect.left() + metrics.horizontalAdvance(QStringLiteral("100")) + 6, rect.top() + line / 2),
            QPointF(rect.right() - rightLabels - 6, rect.bottom() - legend - line - 4));
        const auto xOf = [&](double x) { return area.left() + (x - from) / (to - from) * area.width(); };
        const auto percentY = [&](double y) { return area.bottom() - y / 100.0 * area.height(); };
        const auto secondsY = [&](double y) { return area.bottom() - y / seconds.top * area.height(); };

        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setFont(font);
        // The grid: the percent's five steps across, the dates' ticks down.
        const QColor gridLine(0xd7, 0xd6, 0xd5);
        const QColor ink(0x40, 0x40, 0x40);
        TextBatch labels(font, m_painter.device());
        for (int i = 0; i <= 4; ++i) {
            const double y = percentY(25.0 * i);
            m_painter.setPen(QPen(gridLine, 0.5));
            m_painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            labels.Add(QRectF(rect.left(), y - line / 2, area.left() - rect.left() - 4, line),
                Qt::AlignRight | Qt::AlignVCenter, QString::number(25 * i), ink);
        }
        for (int i = 0; i < seconds.ticks; ++i) {
            const double y = secondsY(seconds.step * i);
            labels.Add(QRectF(area.right() + 4, y - line / 2, rightLabels + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                secondsLabels[i], ink);
        }
        for (int i = 0; i < timeTicks; ++i) {
            const double x = area.left() + area.width() * i / (timeTicks - 1);
            m_painter.setPen(QPen(gridLine, 0.5));
            m_painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            const QDateTime when
                = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from + (to - from) * i / (timeTicks - 1)));
            labels.Add(QRectF(x - 40, area.bottom() + 2, 80, line), Qt::AlignHCenter | Qt::AlignTop,
                when.toString(dateFormat), ink);
        }
        m_painter.setPen(QPen(ink, 0.8));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(area);
        labels.Draw(m_painter);

        // The two series, in the grids' blue and orange made to stand out on white.
        const QColor colours[] = { KeepContrast(QColor(0, 114, 178), Qt::white, kGraphicsContrast),
            KeepContrast(QColor(230, 159, 0), Qt::white, kGraphicsContrast) };
        const QList<QPointF>* series[] = { &percent, &median };
        for (int s = 0; s < 2; ++s) {
            QPolygonF points;
            for (const QPointF& p : *series[s])
                points << QPointF(xOf(p.x()), s == 0 ? percentY(p.y()) : secondsY(p.y()));
            m_painter.setPen(QPen(colours[s], 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawPolyline(points);
            // A mark a run over a month or so; over more runs the marks only blacken the line.
            if (points.size() <= kMarkedRuns) {
                m_painter.setBrush(colours[s]);
                for (const QPointF& p : points)
                    m_painter.drawEllipse(p, 2.0, 2.0);
            }
        }

        // The legend under the chart, as the window has it.
        const QString names[] = { In(kPercentSeries, m_kanji), In(kMedianSeries, m_kanji) };
        double width = 0;
        for (const QString& name : names)
            width += 8 + 4 + metrics.horizontalAdvance(name) + 16;
        double x = rect.center().x() - width / 2;
        const double y = rect.bottom() - legend + 4;
        for (int s = 0; s < 2; ++s) {
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(colours[s]);
            m_painter.drawRect(QRectF(x, y + (line - 8) / 2, 8, 8));
            m_painter.setPen(ink);
            const double textWidth = metrics.horizontalAdvance(names[s]);
            m_painter.drawText(QRectF(x + 12, y, textWidth + 1, line), Qt::AlignLeft | Qt::AlignVCenter, names[s]);
            x += 8 + 4 + textWidth + 16;
        }
        m_painter.restore();
    }

    // The grid as the window paints it, scaled to `width`; its height.
    double Grid(const FactGrid& grid, const QPointF& at, double width)
    {
        const QSize size = grid.sizeHint();
        const double scale = width / size.width();
        m_painter.save();
        m_painter.translate(at);
        m_painter.scale(scale, scale);
        m_painter.setFont(Font(11));
        grid.Paint(m_painter, m_paper);
        m_painter.restore();
        return size.height() * scale;
    }

    // The legend under the grids, wrapped; the y below it.
    double Legend(const QString& legend, double y)
    {
        const QRectF room(0, y, m_width, 40);
        m_painter.setFont(Font(9));
        const QRectF used = m_painter.boundingRect(room, Qt::TextWordWrap, legend);
        Text(room, Font(9), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend);
        return y + used.height();
    }

    // The facts in cells across, as many rows as there is room for; the rest counted in the last.
    void Facts(const std::vector<Fact>& facts, const QRectF& room)
    {
        if (facts.empty()) {
            Text(QRectF(room.left(), room.top(), room.width(), kFactHeight), Font(10), Qt::AlignLeft | Qt::AlignVCenter,
                In(kNothingToPractise, m_kanji));
            return;
        }
        const auto across = static_cast<std::size_t>(room.width() / kFactWidth);
        const auto down = static_cast<std::size_t>(std::max(1.0, std::floor(room.height() / kFactHeight)));
        const std::size_t cells = across * down;
        // Where they do not all fit, the last two cells tell how many are left out.
        const std::size_t shown = facts.size() <= cells ? facts.size() : cells - 2;
        TextBatch texts(Font(11), m_painter.device());
        for (std::size_t i = 0; i < shown; ++i) {
            const QRectF cell(room.left() + static_cast<double>(i % across) * kFactWidth,
                room.top() + static_cast<double>(i / across) * kFactHeight, kFactWidth, kFactHeight);
            texts.Add(cell, Qt::AlignLeft | Qt::AlignVCenter, FromStd(FactText(facts[i])), Qt::black);
        }
        texts.Draw(m_painter);
        if (shown < facts.size()) {
            const QRectF rest(room.left() + static_cast<double>(shown % across) * kFactWidth,
                room.top() + static_cast<double>(shown / across) * kFactHeight, 2 * kFactWidth, kFactHeight);
            Text(rest, Font(9), Qt::AlignLeft | Qt::AlignVCenter, In(kMore, m_kanji).arg(facts.size() - shown));
        }
    }

    // The rows from `from` to `to` under the columns' heads; the y below them.
    double ClassTable(const ClassFigures& figures, std::size_t from, std::size_t to, double y)
    {
        // Widths in parts of the page's width, as the columns' texts need them.
        constexpr double kParts[] = { 12, 6, 6, 19, 7, 7, 8, 18, 17 };
        double parts = 0;
        for (const double p : kParts)
            parts += p;
        QList<double> lefts;
        double x = 0;
        for (const double p : kParts) {
            lefts << x;
            x += m_width * p / parts;
        }
        lefts << m_width;
        const auto row = [&](double top, const QStringList& texts, const QFont& font, bool head) {
            const double height = head ? 2 * kRow : kRow;
            for (int c = 0; c < texts.size(); ++c) {
                const bool number = c == kRuns || c == kProblems || c == kPercent || c == kTrend || c == kMedian;
                const QRectF cell(lefts[c] + 2, top, lefts[c + 1] - lefts[c] - 4, height);
                const int align = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                // A head may take two lines: the kana ones are long for their columns.
                if (head)
                    Text(cell, font, align | Qt::TextWordWrap, texts[c]);
                else
                    Line(cell, font, align, texts[c]);
            }
            m_painter.setPen(QPen(Qt::black, head ? 0.8 : 0.3));
            m_painter.drawLine(QPointF(0, top + height), QPointF(m_width, top + height));
        };
        row(y, CaptionsIn(kPupilColumns, m_kanji), Font(8, true), true);
        y += 2 * kRow;
        const std::string separator = System().DecimalSeparator();
        for (std::size_t i = from; i < to; ++i) {
            const PupilFigures& f = figures.rows[i];
            QStringList notes;
            if (f.unreadable > 0)
                notes << In(kUnreadable, m_kanji).arg(f.unreadable);
            if (f.beingWritten > 0)
                notes << In(kBeingWritten, m_kanji).arg(f.beingWritten);
            row(y,
                { QString::fromStdString(m_source.pupils[i].name), QString::number(f.runs),
                    QString::number(f.summary.answered), f.lastRun ? MinuteText(*f.lastRun) : QStringLiteral("-"),
                    FromStd(PercentText(f.summary)), FromStd(TrendText(f.trendPoints)),
                    FromStd(MedianText(f.summary, separator)), FromStd(MostMissedText(f)),
                    notes.join(QStringLiteral("、")) },
                Font(9), false);
            y += kRow;
        }
        return y;
    }

    QPainter& m_painter;
    double m_width;
    double m_height;
    const ReportSource& m_source;
    bool m_kanji;
    int m_pages;
    FactGrid m_addition;
    FactGrid m_subtraction;
    QPalette m_paper;
};

// The PDF's bytes into the file ReplaceFile writes. A failed write is kept, not thrown through Qt's
// PDF engine, and raised once the engine is done.
class OutputDevice : public QIODevice {
public:
    explicit OutputDevice(OutputFile& file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    int Error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        try {
            m_file.Write({ data, static_cast<std::size_t>(size) });
            return size;
        } catch (const IoError& e) {
            m_error = e.Errno();
            return -1;
        }
    }

private:
    OutputFile& m_file;
    int m_error = 0;
};

struct Cancelled { };

} // namespace

int ReportPages(const ReportSource& source)
{
    const int pupils = static_cast<int>(source.pupils.size());
    return source.ofClass ? static_cast<int>(ClassPlan(source.pupils.size(), A4Area().height()).size()) + pupils
                          : pupils;
}

bool DrawReport(QPagedPaintDevice& device, const ReportSource& source, bool kanji, const ReportProgress& progress)
{
    const QSizeF area = device.pageLayout().paintRect(QPageLayout::Point).size();
    // Each pupil's figures once, for the class's table and their own page alike.
    ClassFigures classFigures = FigureClass(source);
    std::vector<std::pair<std::size_t, std::size_t>> plan;
    if (source.ofClass)
        plan = ClassPlan(source.pupils.size(), area.height());
    const int pages = static_cast<int>(plan.size() + source.pupils.size());
    QPainter painter;
    if (!painter.begin(&device))
        throw IoError(EIO);
    const double scale = device.logicalDpiX() / kPointsPerInch;
    ReportPainter report(painter, area, source, kanji, pages);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        if (static_cast<std::size_t>(page) < plan.size())
            report.ClassPage(page + 1, classFigures, plan[page].first, plan[page].second);
        else
            report.PupilPage(page + 1, source.pupils[page - plan.size()], classFigures.rows[page - plan.size()]);
        if (progress && !progress(page + 1, pages)) {
            if (auto* printer = dynamic_cast<QPrinter*>(&device))
                printer->abort(); // not a page more to the printer
            return false;
        }
    }
    painter.end();
    return true;
}

bool WriteReportPdf(const std::string& path, const ReportSource& source, bool kanji, const ReportProgress& progress)
{
    try {
        ReplaceFile(path, [&](OutputFile& file) {
            OutputDevice device(file);
            {
                QPdfWriter writer(&device);
                writer.setTitle(QString::fromStdString(source.title));
                writer.setCreator(QStringLiteral("数遊帳"));
                writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
                if (!DrawReport(writer, source, kanji, progress))
                    throw Cancelled {};
            }
            if (device.Error() != 0)
                throw IoError(device.Error());
        });
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}
