/*
 * Keeps one list of runs and what its selection comes to. Show stores the runs and their period,
 * FillList makes a row for each and selects them, and SelectionChanged works out the summary, fact
 * cells, chart points and days before it emits selectionChanged, so a listener reads figures that
 * belong together. Each row is tied to m_runs by the index it carries in column 0, so the list and
 * the vector must change together, before a selection signal of the list can be answered.
 */
#include "ui/desk/RunHistory.h"

#include "engine/base/Platform.h"
#include "ui/desk/RecordsList.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/figures/RunChart.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QLabel>

#include <algorithm>
#include <optional>

namespace {

// The last column holds why a file cannot be read, where its length pushes no figure aside.
constexpr int kNoteColumn = static_cast<int>(std::size(kRunColumns)) - 1;

// Pads all but the year to two digits: 5 March 2024, 9:07:02 with suffix 2 gives "2024/03/05
// 09:07:02 (2)". A suffix of 0 or 1 adds nothing.
QString DateText(const RunRecord& run)
{
    const LocalDateTime& w = run.when;
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
               .arg(w.year)
               .arg(w.month, 2, 10, QChar('0'))
               .arg(w.day, 2, 10, QChar('0'))
               .arg(w.hour, 2, 10, QChar('0'))
               .arg(w.minute, 2, 10, QChar('0'))
               .arg(w.second, 2, 10, QChar('0'))
        + (run.suffix > 1 ? QStringLiteral(" (%1)").arg(run.suffix) : QString());
}

} // namespace

RunHistory::RunHistory(QWidget* window)
    : QObject(window)
{
    RunList = MakeRecordsList(window, "RunList", std::size(kRunColumns));
    RunList->setHeaderLabels(WordsOf(kRunColumns));
    connect(RunList, &QTreeWidget::itemSelectionChanged, this, &RunHistory::SelectionChanged);
    QString whyNot;
    // Without a chart m_chart stays null, which SelectionChanged tests, while ChartView is set
    // either way, so layout and SetShown need no test.
    if (RunChart* chart = MakeRunChart(window, &whyNot)) {
        m_chart = chart;
        chart->SetSeriesNames(QString::fromUtf8(kPercentSeries), QString::fromUtf8(kMedianSeries));
        ChartView = chart;
    } else {
        auto* missing = new QLabel(whyNot, window);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        ChartView = missing;
    }
    ChartView->setObjectName("ChartView");
    ChartView->setMinimumSize(360, 290);
}

void RunHistory::ReadResultsFolder(BackgroundJob& job, const std::shared_ptr<RecordsCache>& cache)
{
    Clear();
    // Both callbacks share this holder: the read fills it and the second one moves the runs out,
    // so value() relies on the read having set it. Folder and cache are captured by value and last
    // as long as the job's callback.
    auto result = std::make_shared<std::optional<std::vector<RunPtr>>>();
    job.Start(
        QString::fromUtf8(kReadingResults),
        [result, folder = System().ResultsFolder(), cache](
            const BackgroundJob::Progress& progress) { *result = ReadRecords(folder, progress, cache.get()); },
        [this, result] { Show(std::move(result->value()), {}, true); });
}

void RunHistory::Show(std::vector<RunPtr> runs, const Period& period, bool logUncounted)
{
    m_runs = std::move(runs);
    m_period = period;
    FillList(logUncounted);
}

void RunHistory::Clear()
{
    // Blocked because a selection signal from rows still in the list would make SelectedRuns index
    // the emptied m_runs.
    const QSignalBlocker quiet(RunList);
    m_runs.clear();
    RunList->clear();
    m_percentPoints.clear();
    m_medianPoints.clear();
}

void RunHistory::SetShown(bool shown)
{
    RunList->setVisible(shown);
    ChartView->setVisible(shown);
}

void RunHistory::FillList(bool logUncounted)
{
    // Only the list's own signals are blocked, so clearing and selecting all cause no
    // recalculation; the one call of SelectionChanged at the end does it once, and its
    // selectionChanged still goes out.
    const QSignalBlocker quiet(RunList);
    RunList->clear();
    // A file that cannot be counted is greyed, in a grey that still reads on the list's background.
    const QColor unreadable
        = KeepContrast(QColor(96, 96, 96), RunList->palette().color(QPalette::Base), kListTextContrast);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const RunRecord& run = *m_runs[i];
        auto* item = new QTreeWidgetItem;
        // The index into m_runs, which finds the run again wherever its row stands in the list.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setText(0, DateText(run));
        if (!Counts(run)) {
            if (logUncounted && (run.beingWritten || !run.error.empty()))
                qCInfo(lcFiles).noquote()
                    << (run.beingWritten ? "results file being written:" : "results file not counted:")
                    << FromStd(run.name) << FromStd(run.error);
            item->setText(kNoteColumn, FromStd(RunNote(run)));
            item->setFlags(Qt::ItemIsEnabled); // nothing in it to count (yet) or to select
            for (int c = 0; c <= kNoteColumn; ++c)
                item->setForeground(c, unreadable);
        } else {
            // A run's own figures are the summary of a selection of one. Column 0 holds the date,
            // so figure c goes into column c + 1.
            const QStringList figures = FigureTexts(Summarise({ &run }));
            for (int c = 0; c < figures.size(); ++c) {
                item->setText(c + 1, figures[c]);
                item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        items << item;
    }
    RunList->addTopLevelItems(items);
    RunList->selectAll();
    SelectionChanged();
}

// Goes in the order of the rows. The pointers are borrowed from m_runs and are good while it holds
// the runs, so don't keep them past the next Show or Clear.
std::vector<const RunRecord*> RunHistory::SelectedRuns() const
{
    std::vector<const RunRecord*> runs;
    for (int i = 0; i < RunList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = RunList->topLevelItem(i);
        const RunRecord& run = *m_runs[item->data(0, Qt::UserRole).toULongLong()];
        if (item->isSelected() && Counts(run))
            runs.push_back(&run);
    }
    return runs;
}

// Sorting the indices restores the order of m_runs: rows carrying 4, 0, 2 give runs 0, 2, 4.
// Uncounted runs need no test here, as their rows cannot be selected. The result holds RunPtr
// copies, not borrowed pointers.
std::vector<RunPtr> RunHistory::ChosenRuns() const
{
    std::vector<std::size_t> chosen;
    for (int i = 0; i < RunList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = RunList->topLevelItem(i);
        if (item->isSelected())
            chosen.push_back(item->data(0, Qt::UserRole).toULongLong());
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<RunPtr> runs;
    for (const std::size_t i : chosen)
        runs.push_back(m_runs[i]);
    return runs;
}

QString RunHistory::SummaryText() const
{
    const std::string separator = System().DecimalSeparator();
    // The last three texts go in through one arg() call, so a percent sign in one of them cannot
    // be taken for a place marker by the next.
    return QStringLiteral("選んだ記録 %1 回：問題 %2 問、1回で正解 %3 問（%4）、中央値 %5 秒、合計 %6 秒")
        .arg(SelectedRuns().size())
        .arg(m_summary.answered)
        .arg(m_summary.firstTry)
        .arg(FromStd(PercentText(m_summary)), FromStd(MedianText(m_summary, separator)),
            FromStd(TotalText(m_summary, separator)));
}

void RunHistory::SelectionChanged()
{
    const std::vector<const RunRecord*> runs = SelectedRuns();
    // The summary comes first, as the fact cells are worked out against the median of this same
    // selection.
    m_summary = Summarise(runs);
    m_cells = FactCells(runs, m_summary.medianTenthsX2);
    m_percentPoints.clear();
    m_medianPoints.clear();
    ChartPoints(runs, m_percentPoints, m_medianPoints);
    // Runs are newest first, so the last one gives the first day: runs of 9, 5 and 3 May give 3 to
    // 9 May. With nothing selected there is no span, and front() and back() must not be called.
    const std::optional<DaySpan> selected
        = runs.empty() ? std::nullopt : std::optional(DaySpan { DayOf(runs.back()->when), DayOf(runs.front()->when) });
    const Day today = DayOf(System().Now());
    // If neither the period nor the selection yields a span, the chart shows today alone.
    m_days = SpanOf(m_period, selected).value_or(DaySpan { today, today });
    if (m_chart != nullptr)
        m_chart->SetRuns(m_percentPoints, m_medianPoints,
            QDate(m_days.first.year, m_days.first.month, m_days.first.day),
            QDate(m_days.last.year, m_days.last.month, m_days.last.day));
    emit selectionChanged();
}
