#include "ui/report/Pages.h"

#include "engine/base/FileIo.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/DeskWords.h"
#include "engine/records/Figures.h"
#include "engine/records/FluencySheet.h"
#include "engine/records/Period.h"
#include "ui/figures/FactGridPicture.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/platform/TextBatch.h"
#include "ui/report/PaperChart.h"
#include "ui/report/PaperText.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kGap = 8.0;
constexpr double kFooter = 14.0;
constexpr double kHeader = 34.0; // the name or the class, and the line under it
constexpr double kRow = 13.0; // a row of the class table
// The class page's grids, each this wide, and what stands with them: a heading and the legend.
constexpr double kClassGridWidth = 200.0;
constexpr double kClassGridBlock = 16.0 + kClassGridWidth * 13.0 / 12.0 + 4.0 + 40.0;
// With the practice's fluency, four grids across (the figures' two, then the practice's two), each
// a quarter of the page less the gaps, with two legends side by side under them.
constexpr double kQuarterLegends = 64.0;
double QuarterGridWidth(double pageWidth) { return (pageWidth - 3 * kGap) / 4; }
double ClassGridBlock(double pageWidth, bool fluency)
{
    return fluency ? 16.0 + QuarterGridWidth(pageWidth) * 13.0 / 12.0 + 4.0 + kQuarterLegends : kClassGridBlock;
}
// A pupil's chart, lower where the practice's lines stand on the page too.
constexpr double kChartHeight = 190.0;
constexpr double kChartHeightWithFluency = 150.0;
// The grids' marks drawn larger where four stand across, so that they still read on paper.
constexpr int kGridPoints = 11;
constexpr int kQuarterGridPoints = 13;
// The days facts became known, as many as three lines hold.
constexpr std::size_t kKnownOnPaper = 60;
// The facts to practise, each in a cell of its own.
constexpr double kFactWidth = 42.5;
constexpr double kFactHeight = 14.0;

// The smallest size a column's head shrinks to before it would be cut; never below this.
constexpr int kSmallestHead = 5;

const QString kClassGrids = QStringLiteral("みんながまちがえたか時間がかかった問題");
const QString kPractiseTitle = QStringLiteral("練習するとよい問題（まちがえたか時間がかかった問題）");
const QString kNothingToPractise = QStringLiteral("まちがえた問題も時間がかかった問題もありません");
const QString kClassFluencyTitle = QStringLiteral("覚えた人数（すらすら）");

QString Word(const char* word) { return QString::fromUtf8(word); }

// The rows of the class table on each of the class's pages: the first page holds the grids below its
// rows, the others rows alone.
std::vector<std::pair<std::size_t, std::size_t>> ClassPlan(std::size_t pupils, const QSizeF& area, bool fluency)
{
    const double height = area.height();
    // Less the two rows of the columns' heads.
    const auto fit = [](double room) { return static_cast<std::size_t>(std::max(1.0, std::floor(room / kRow) - 2)); };
    const std::size_t first = fit(height - kFooter - kHeader - ClassGridBlock(area.width(), fluency) - kGap);
    const std::size_t more = fit(height - kFooter - kHeader);
    std::vector<std::pair<std::size_t, std::size_t>> pages { { 0, std::min(pupils, first) } };
    for (std::size_t from = first; from < pupils; from += more)
        pages.emplace_back(from, std::min(pupils, from + more));
    return pages;
}

class ReportPainter {
public:
    ReportPainter(QPainter& painter, const QSizeF& area, const ReportSource& source, int pages)
        : m_painter(painter)
        , m_width(area.width())
        , m_height(area.height())
        , m_source(source)
        , m_days(ReportDays(source))
        , m_pages(pages)
        , m_addition('+')
        , m_subtraction('-')
        , m_additionFluency('+')
        , m_subtractionFluency('-')
    {
        m_paper.setColor(QPalette::Window, Qt::white);
        m_paper.setColor(QPalette::Base, Qt::white);
        m_paper.setColor(QPalette::WindowText, Qt::black);
        m_addition.SetTitle(Word(kAdditionWord));
        m_subtraction.SetTitle(Word(kSubtractionWord));
        m_additionFluency.SetTitle(Word(kAdditionWord));
        m_subtractionFluency.SetTitle(Word(kSubtractionWord));
    }

    void ClassPage(int page, const ReportFigures& figures, std::size_t from, std::size_t to)
    {
        Header(QString::fromStdString(m_source.title) + QStringLiteral("　") + Word(kClassWord) + QStringLiteral("の")
                + Word(kRecordsWord) + (from > 0 ? QStringLiteral("（つづき）") : QString()),
            FromStd(PupilsText(m_source)), PeriodText());
        const double below = ClassTable(figures, from, to, kHeader);
        if (from == 0 && m_source.fluency != nullptr) {
            ClassGridsWithFluency(figures, below + kGap);
        } else if (from == 0) {
            // Right under the table: the plan left room for it there.
            double y = below + kGap;
            Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter, kClassGrids);
            y += 16;
            m_addition.SetClassCells(figures.cells);
            m_subtraction.SetClassCells(figures.cells);
            const double left = (m_width - 2 * kClassGridWidth - 2 * kGap) / 2;
            const double gridsHeight = std::max(Grid(m_addition, QPointF(left, y), kClassGridWidth),
                Grid(m_subtraction, QPointF(left + kClassGridWidth + 2 * kGap, y), kClassGridWidth));
            Legend(ClassGridLegend(true), y + gridsHeight + 4);
        }
        Footer(page);
    }

    void PupilPage(int page, std::size_t index, const PupilFigures& figures)
    {
        const ReportPupil& pupil = m_source.pupils[index];
        const PupilFluency* fluency = m_source.fluency != nullptr ? &m_source.fluency->pupils.at(index) : nullptr;
        std::vector<const RunRecord*> counted;
        for (const RunPtr& run : pupil.runs) {
            if (Counts(*run))
                counted.push_back(run.get());
        }
        Header(QString::fromStdString(pupil.name),
            m_source.ofClass ? QString::fromStdString(m_source.title) : QString(), PeriodText());
        if (figures.summary.answered == 0) {
            // Nothing to show but that: no figures of zero, no empty chart and grids, and no word of
            // problems not missed, which a parent would read as praise. What the practice's records say
            // stands all the same: it is over every run up to the period's end, not the period's.
            Text(QRectF(0, kHeader + kGap, m_width, 24), PaperFont(14), Qt::AlignLeft | Qt::AlignVCenter,
                Word(kNoRunsInPeriod));
            Notes(figures, kHeader + kGap + 26);
            if (fluency != nullptr)
                FluencyAlone(*fluency, kHeader + kGap + 26 + 14 + kGap);
            Footer(page);
            return;
        }
        double y = Summary(figures, kHeader, fluency);

        Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter,
            Word(kPercentSeries) + QStringLiteral("と") + Word(kMedianSeries));
        y += 16;
        const double chart = fluency != nullptr ? kChartHeightWithFluency : kChartHeight;
        DrawPaperChart(m_painter, QRectF(0, y, m_width, chart), counted, *m_days);
        y += chart + kGap;

        m_addition.SetCells(figures.facts);
        m_subtraction.SetCells(figures.facts);
        if (fluency != nullptr) {
            y = PupilGridsWithFluency(*fluency, y) + kGap;
        } else {
            const double gridWidth = (m_width - 2 * kGap) / 2;
            const double gridsHeight = std::max(Grid(m_addition, QPointF(0, y), gridWidth),
                Grid(m_subtraction, QPointF(m_width - gridWidth, y), gridWidth));
            y += gridsHeight + 4;
            y = Legend(FactGridLegend(), y) + kGap;
        }

        Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter, kPractiseTitle);
        y += 16;
        Facts(PractiseFacts(counted), QRectF(0, y, m_width, m_height - kFooter - y));
        Footer(page);
    }

private:
    // Four grids across: the class's misses, then how many know each fact of the practice's set.
    void ClassGridsWithFluency(const ReportFigures& figures, double y)
    {
        const double quarter = QuarterGridWidth(m_width);
        const double half = 2 * quarter + kGap;
        Line(QRectF(0, y, half, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter, kClassGrids);
        Line(QRectF(m_width - half, y, half, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter,
            kClassFluencyTitle);
        y += 16;
        m_addition.SetClassCells(figures.cells);
        m_subtraction.SetClassCells(figures.cells);
        std::vector<std::size_t> everyone(m_source.fluency->pupils.size());
        for (std::size_t i = 0; i < everyone.size(); ++i)
            everyone[i] = i;
        const std::vector<ClassFactFluency> known = ClassFluencyOf(*m_source.fluency, everyone);
        const auto pupils = static_cast<int>(everyone.size());
        m_additionFluency.SetClassFluency(known, pupils);
        m_subtractionFluency.SetClassFluency(known, pupils);
        const double height = FourGrids(y);
        Legend(ClassGridLegend(true), y + height + 4, half);
        Legend(ClassFluencyLegend(true), y + height + 4, half, m_width - half);
    }

    // The figures' two grids and the practice's two, their legends, and what the practice comes to;
    // the y below them.
    double PupilGridsWithFluency(const PupilFluency& fluency, double y)
    {
        m_additionFluency.SetFluency(fluency.facts);
        m_subtractionFluency.SetFluency(fluency.facts);
        const double half = 2 * QuarterGridWidth(m_width) + kGap;
        Line(QRectF(m_width - half, y, half, 12), PaperFont(9, true), Qt::AlignLeft | Qt::AlignVCenter,
            Word(kKnownFactsTitle));
        y += 13;
        y += FourGrids(y) + 4;
        y = Legend(FactGridLegend(), y);
        y = Legend(FluencyLegend(), y) + 4;
        return FluencyLines(fluency, y);
    }

    // A page without runs in the period: the practice's two grids alone, as the figures' two stand
    // on other pages, and what the practice comes to.
    void FluencyAlone(const PupilFluency& fluency, double y)
    {
        m_additionFluency.SetFluency(fluency.facts);
        m_subtractionFluency.SetFluency(fluency.facts);
        Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter, Word(kKnownFactsTitle));
        y += 16;
        const double gridWidth = (m_width - 2 * kGap) / 2;
        y += std::max(Grid(m_additionFluency, QPointF(0, y), gridWidth),
                 Grid(m_subtractionFluency, QPointF(m_width - gridWidth, y), gridWidth))
            + 4;
        y = Legend(FluencyLegend(), y) + 4;
        FluencyLines(fluency, y);
    }

    // The score with the facts by stage, and the days facts became known; the y below them.
    double FluencyLines(const PupilFluency& fluency, double y)
    {
        WholeLine(QRectF(0, y, m_width, 13), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter,
            FromStd(PupilFluencyText(fluency, *m_source.fluency)));
        y += 14;
        const std::string known = KnownDaysText(fluency, kKnownOnPaper);
        if (!known.empty())
            y = Legend(QStringLiteral("覚えた日（新しい順）：") + FromStd(known), y);
        return y;
    }

    // The four grids across from `y`; their height.
    double FourGrids(double y)
    {
        const double quarter = QuarterGridWidth(m_width);
        double height = 0;
        const FactGridPicture* grids[] = { &m_addition, &m_subtraction, &m_additionFluency, &m_subtractionFluency };
        for (int i = 0; i < 4; ++i)
            height = std::max(height, Grid(*grids[i], QPointF(i * (quarter + kGap), y), quarter, kQuarterGridPoints));
        return height;
    }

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

    // On one line, whole: in a smaller size where it would not fit, so that a word is never broken
    // nor cut (a column's head).
    void WholeLine(const QRectF& rect, QFont font, int flags, const QString& text)
    {
        while (font.pixelSize() > kSmallestHead && QFontMetricsF(font).horizontalAdvance(text) > rect.width())
            font.setPixelSize(font.pixelSize() - 1);
        Text(rect, font, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
    }

    QString PeriodText() const { return Word(kPeriodWord) + QStringLiteral("：") + FromStd(ReportDaysText(m_source)); }

    void Header(const QString& name, const QString& above, const QString& period)
    {
        const double right = 260;
        Line(QRectF(0, 0, m_width - right - kGap, 26), PaperFont(18, true), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!above.isEmpty())
            Line(QRectF(m_width - right, 0, right, 13), PaperFont(10), Qt::AlignRight | Qt::AlignVCenter, above);
        Line(QRectF(m_width - right, 13, right, 13), PaperFont(10), Qt::AlignRight | Qt::AlignVCenter, period);
        m_painter.setPen(QPen(Qt::black, 0.8));
        m_painter.drawLine(QPointF(0, 28), QPointF(m_width, 28));
    }

    void Footer(int page)
    {
        const QRectF rect(0, m_height - 10, m_width, 10);
        Text(rect, PaperFont(8), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("数遊帳"));
        Text(rect, PaperFont(8), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(page).arg(m_pages));
    }

    // The figures as the records window heads them, in boxes across the page; the y below them.
    double Summary(const PupilFigures& figures, double y, const PupilFluency* fluency)
    {
        QStringList heads { Word(kPupilColumns[kRuns]) };
        QStringList values { QString::number(figures.runs) };
        for (int c = 1; c <= 5; ++c)
            heads << Word(kRunColumns[c]);
        values << FigureTexts(figures.summary);
        if (fluency != nullptr) {
            heads << Word(kPupilColumns[kScore]);
            values << FromStd(ScoreText(*fluency));
        }
        const double width = m_width / static_cast<double>(heads.size());
        m_painter.setPen(QPen(Qt::black, 0.5));
        for (int i = 0; i < heads.size(); ++i) {
            const QRectF box(i * width, y, width, 38);
            m_painter.setPen(QPen(Qt::black, 0.5));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
            WholeLine(box.adjusted(3, 2, -3, -24), PaperFont(8), Qt::AlignLeft | Qt::AlignVCenter, heads[i]);
            Line(box.adjusted(3, 14, -4, -2), PaperFont(15), Qt::AlignRight | Qt::AlignVCenter, values[i]);
        }
        y += 38;
        Notes(figures, y + 1);
        return y + 14;
    }

    // The pupil's files that count in no figure, where there are any.
    void Notes(const PupilFigures& figures, double y)
    {
        const std::string note = FiguresNote(figures);
        if (!note.empty())
            Line(QRectF(0, y, m_width, 12), PaperFont(9), Qt::AlignLeft | Qt::AlignVCenter,
                Word(kNoteWord) + QStringLiteral("：") + FromStd(note));
    }

    // The grid as the window paints it, scaled to `width`; its height.
    double Grid(const FactGridPicture& grid, const QPointF& at, double width, int points = kGridPoints)
    {
        const QSize size = grid.Size();
        const double scale = width / size.width();
        m_painter.save();
        m_painter.translate(at);
        m_painter.scale(scale, scale);
        m_painter.setFont(PaperFont(points));
        grid.Paint(m_painter, m_paper);
        m_painter.restore();
        return size.height() * scale;
    }

    // The legend under the grids, wrapped; the y below it.
    double Legend(const QString& legend, double y, double width = 0, double left = 0)
    {
        const QRectF room(left, y, width > 0 ? width : m_width, width > 0 ? kQuarterLegends : 40);
        m_painter.setFont(PaperFont(9));
        const QRectF used = m_painter.boundingRect(room, Qt::TextWordWrap, legend);
        Text(room, PaperFont(9), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend);
        return y + used.height();
    }

    // The facts in cells across, as many rows as there is room for; the rest counted in the last.
    void Facts(const std::vector<Fact>& facts, const QRectF& room)
    {
        if (facts.empty()) {
            Text(QRectF(room.left(), room.top(), room.width(), kFactHeight), PaperFont(10),
                Qt::AlignLeft | Qt::AlignVCenter, kNothingToPractise);
            return;
        }
        const auto across = static_cast<std::size_t>(room.width() / kFactWidth);
        const auto down = static_cast<std::size_t>(std::max(1.0, std::floor(room.height() / kFactHeight)));
        const std::size_t cells = across * down;
        // Where they do not all fit, the last two cells tell how many are left out.
        const std::size_t shown = facts.size() <= cells ? facts.size() : cells - 2;
        TextBatch texts(PaperFont(11), m_painter.device());
        for (std::size_t i = 0; i < shown; ++i) {
            const QRectF cell(room.left() + static_cast<double>(i % across) * kFactWidth,
                room.top() + static_cast<double>(i / across) * kFactHeight, kFactWidth, kFactHeight);
            texts.Add(cell, Qt::AlignLeft | Qt::AlignVCenter, FromStd(FactText(facts[i])), Qt::black);
        }
        texts.Draw(m_painter);
        if (shown < facts.size()) {
            const QRectF rest(room.left() + static_cast<double>(shown % across) * kFactWidth,
                room.top() + static_cast<double>(shown / across) * kFactHeight, 2 * kFactWidth, kFactHeight);
            Text(rest, PaperFont(9), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("ほか %1 問").arg(facts.size() - shown));
        }
    }

    // The rows from `from` to `to` under the columns' heads; the y below them.
    double ClassTable(const ReportFigures& figures, std::size_t from, std::size_t to, double y)
    {
        // Widths in parts of the page's width, as the columns' texts need them, by PupilColumn; the
        // score, where the practice is offered, before the facts missed, as the window has it.
        constexpr double kParts[] = { 12, 6, 6, 17, 7, 7, 10, 18, 17, 12 };
        std::vector<int> columns { kName, kRuns, kProblems, kLastRun, kPercent, kTrend, kMedian, kMissed, kPupilNote };
        if (m_source.fluency != nullptr)
            columns.insert(columns.begin() + kMissed, kScore);
        const std::string separator = System().DecimalSeparator();
        // Every row's texts, those of the other pages too: the columns stand alike on every page.
        std::vector<QStringList> body;
        for (std::size_t i = 0; i < figures.rows.size(); ++i) {
            const PupilFigures& f = figures.rows[i];
            body.push_back({ QString::fromStdString(m_source.pupils[i].name), QString::number(f.runs),
                QString::number(f.summary.answered), f.lastRun ? MinuteText(*f.lastRun) : QStringLiteral("-"),
                FromStd(PercentText(f.summary)), FromStd(TrendText(f.trendPoints)),
                FromStd(MedianText(f.summary, separator)), FromStd(MostMissedText(f)), FromStd(FiguresNote(f)),
                m_source.fluency != nullptr ? FromStd(ScoreText(m_source.fluency->pupils.at(i))) : QString() });
        }
        // Each column as wide as its widest text, where the page holds them all, and the room left
        // shared by the parts: a date is never cut for an empty note. Where it does not, by the parts.
        const QFontMetricsF metrics(PaperFont(9));
        const QStringList heads = WordsOf(kPupilColumns);
        double parts = 0;
        double needed = 0;
        std::vector<double> needs;
        for (const int c : columns) {
            parts += kParts[c];
            double widest = QFontMetricsF(PaperFont(8, true)).horizontalAdvance(heads.value(c)) + 4;
            for (const QStringList& texts : body)
                widest = std::max(widest, metrics.horizontalAdvance(texts.value(c)) + 4);
            needs.push_back(widest);
            needed += widest;
        }
        const bool byNeeds = needed <= m_width;
        QList<double> lefts;
        double x = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            lefts << x;
            const double share = kParts[columns[c]] / parts;
            x += byNeeds ? needs[c] + (m_width - needed) * share : m_width * share;
        }
        lefts << m_width;
        const auto row = [&](double top, const QStringList& all, const QFont& font, bool head) {
            const double height = head ? 2 * kRow : kRow;
            QStringList texts;
            for (const int c : columns)
                texts << all.value(c);
            for (int c = 0; c < texts.size(); ++c) {
                const int column = columns[static_cast<std::size_t>(c)];
                const bool number = column == kRuns || column == kProblems || column == kPercent || column == kTrend
                    || column == kMedian || column == kScore;
                const QRectF cell(lefts[c] + 2, top, lefts[c + 1] - lefts[c] - 4, height);
                const int align = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                if (head)
                    WholeLine(cell, font, align, texts[c]);
                else
                    Line(cell, font, align, texts[c]);
            }
            m_painter.setPen(QPen(Qt::black, head ? 0.8 : 0.3));
            m_painter.drawLine(QPointF(0, top + height), QPointF(m_width, top + height));
        };
        row(y, heads, PaperFont(8, true), true);
        y += 2 * kRow;
        for (std::size_t i = from; i < to; ++i) {
            row(y, body[i], PaperFont(9), false);
            y += kRow;
        }
        return y;
    }

    QPainter& m_painter;
    double m_width;
    double m_height;
    const ReportSource& m_source;
    // The days of every pupil's chart, and of the period every page names.
    std::optional<DaySpan> m_days;
    int m_pages;
    FactGridPicture m_addition;
    FactGridPicture m_subtraction;
    FactGridPicture m_additionFluency;
    FactGridPicture m_subtractionFluency;
    QPalette m_paper;
};

} // namespace

QPageLayout ReportPageLayout()
{
    return { QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm), QPageLayout::Millimeter };
}

int ReportPages(const ReportSource& source)
{
    const int pupils = static_cast<int>(source.pupils.size());
    const QSizeF area = ReportPageLayout().paintRect(QPageLayout::Point).size();
    return source.ofClass
        ? static_cast<int>(ClassPlan(source.pupils.size(), area, source.fluency != nullptr).size()) + pupils
        : pupils;
}

bool DrawReport(QPagedPaintDevice& device, const ReportSource& source, const ReportFigures& figures,
    const ReportProgress& progress, const std::function<void()>& cancelled)
{
    const QSizeF area = device.pageLayout().paintRect(QPageLayout::Point).size();
    std::vector<std::pair<std::size_t, std::size_t>> plan;
    if (source.ofClass)
        plan = ClassPlan(source.pupils.size(), area, source.fluency != nullptr);
    const int pages = static_cast<int>(plan.size() + source.pupils.size());
    QPainter painter;
    if (!painter.begin(&device))
        throw IoError(EIO);
    const double scale = device.logicalDpiX() / kPointsPerInch;
    ReportPainter report(painter, area, source, pages);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        if (static_cast<std::size_t>(page) < plan.size())
            report.ClassPage(page + 1, figures, plan[page].first, plan[page].second);
        else
            report.PupilPage(page + 1, page - plan.size(), figures.rows[page - plan.size()]);
        if (progress && !progress(page + 1, pages)) {
            if (cancelled)
                cancelled();
            return false;
        }
    }
    painter.end();
    return true;
}
