#include "ui/report/Pages.h"

#include "engine/base/FileIo.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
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
const NotationText kNotesWord { "めも：", "備考：" };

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

class ReportPainter {
public:
    ReportPainter(QPainter& painter, const QSizeF& area, const ReportSource& source, bool kanji, int pages)
        : m_painter(painter)
        , m_width(area.width())
        , m_height(area.height())
        , m_source(source)
        , m_kanji(kanji)
        , m_pages(pages)
        , m_addition('+')
        , m_subtraction('-')
    {
        m_paper.setColor(QPalette::Window, Qt::white);
        m_paper.setColor(QPalette::Base, Qt::white);
        m_paper.setColor(QPalette::WindowText, Qt::black);
        m_addition.SetTitle(In(kAddition, kanji));
        m_subtraction.SetTitle(In(kSubtraction, kanji));
    }

    void ClassPage(int page, const ReportFigures& figures, std::size_t from, std::size_t to)
    {
        Header(QString::fromStdString(m_source.title) + QStringLiteral("　") + In(kClassTitle, m_kanji)
                + (from > 0 ? In(kGoesOn, m_kanji) : QString()),
            {}, PeriodText() + QStringLiteral("　") + In(kPupils, m_kanji).arg(m_source.pupils.size()));
        const double below = ClassTable(figures, from, to, kHeader);
        if (from == 0) {
            // Right under the table: the plan left room for it there.
            double y = below + kGap;
            Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter,
                In(kClassGrids, m_kanji));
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
            if (Counts(*run))
                counted.push_back(run.get());
        }
        Header(QString::fromStdString(pupil.name),
            m_source.ofClass ? QString::fromStdString(m_source.title) : QString(), PeriodText());
        double y = Summary(figures, kHeader);

        Text(
            QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter, In(kChartTitle, m_kanji));
        y += 16;
        DrawPaperChart(m_painter, QRectF(0, y, m_width, 190), counted, m_kanji);
        y += 190 + kGap;

        m_addition.SetCells(figures.facts);
        m_subtraction.SetCells(figures.facts);
        const double gridWidth = (m_width - 2 * kGap) / 2;
        const double gridsHeight = std::max(Grid(m_addition, QPointF(0, y), gridWidth),
            Grid(m_subtraction, QPointF(m_width - gridWidth, y), gridWidth));
        y += gridsHeight + 4;
        y = Legend(FactGridLegend(m_kanji), y) + kGap;

        Text(QRectF(0, y, m_width, 14), PaperFont(10, true), Qt::AlignLeft | Qt::AlignVCenter,
            In(kPractiseTitle, m_kanji));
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
            Line(box.adjusted(3, 2, -3, -24), PaperFont(8), Qt::AlignLeft | Qt::AlignVCenter, heads[i]);
            Line(box.adjusted(3, 14, -4, -2), PaperFont(15), Qt::AlignRight | Qt::AlignVCenter, values[i]);
        }
        y += 38;
        QStringList notes;
        if (figures.unreadable > 0)
            notes << In(kUnreadable, m_kanji).arg(figures.unreadable);
        if (figures.beingWritten > 0)
            notes << In(kBeingWritten, m_kanji).arg(figures.beingWritten);
        if (!notes.isEmpty())
            Line(QRectF(0, y + 1, m_width, 12), PaperFont(9), Qt::AlignLeft | Qt::AlignVCenter,
                In(kNotesWord, m_kanji) + notes.join(QStringLiteral("、")));
        return y + 14;
    }

    // The grid as the window paints it, scaled to `width`; its height.
    double Grid(const FactGridPicture& grid, const QPointF& at, double width)
    {
        const QSize size = grid.Size();
        const double scale = width / size.width();
        m_painter.save();
        m_painter.translate(at);
        m_painter.scale(scale, scale);
        m_painter.setFont(PaperFont(11));
        grid.Paint(m_painter, m_paper);
        m_painter.restore();
        return size.height() * scale;
    }

    // The legend under the grids, wrapped; the y below it.
    double Legend(const QString& legend, double y)
    {
        const QRectF room(0, y, m_width, 40);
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
                Qt::AlignLeft | Qt::AlignVCenter, In(kNothingToPractise, m_kanji));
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
            Text(rest, PaperFont(9), Qt::AlignLeft | Qt::AlignVCenter, In(kMore, m_kanji).arg(facts.size() - shown));
        }
    }

    // The rows from `from` to `to` under the columns' heads; the y below them.
    double ClassTable(const ReportFigures& figures, std::size_t from, std::size_t to, double y)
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
        row(y, CaptionsIn(kPupilColumns, m_kanji), PaperFont(8, true), true);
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
                PaperFont(9), false);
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
    FactGridPicture m_addition;
    FactGridPicture m_subtraction;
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
    const double height = ReportPageLayout().paintRect(QPageLayout::Point).height();
    return source.ofClass ? static_cast<int>(ClassPlan(source.pupils.size(), height).size()) + pupils : pupils;
}

bool DrawReport(QPagedPaintDevice& device, const ReportSource& source, const ReportFigures& figures, bool kanji,
    const ReportProgress& progress, const std::function<void()>& cancelled)
{
    const QSizeF area = device.pageLayout().paintRect(QPageLayout::Point).size();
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
            report.ClassPage(page + 1, figures, plan[page].first, plan[page].second);
        else
            report.PupilPage(page + 1, source.pupils[page - plan.size()], figures.rows[page - plan.size()]);
        if (progress && !progress(page + 1, pages)) {
            if (cancelled)
                cancelled();
            return false;
        }
    }
    painter.end();
    return true;
}
