#pragma once

#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class BackgroundJob;
class QTreeWidget;
class QWidget;
class RunChart;

// One history of runs in the records window: the results folder's, or one pupil's of a class. Every
// run newest first with its figures (a file that does not count greyed, with why), and the chart of
// the runs selected. The window lays its two controls out and shows what the selection comes to.
class RunHistory : public QObject {
    Q_OBJECT

public:
    // Makes its controls in `window`.
    explicit RunHistory(QWidget* window);

    QTreeWidget* RunList;
    QWidget* ChartView; // the chart, or a word that its module is missing

    // Reads the results folder afresh in `job`, through `cache`, and shows its runs once read.
    void ReadResultsFolder(BackgroundJob& job, const std::shared_ptr<RecordsCache>& cache);
    // Shows these runs of a period, newest first, every one selected; the chart spans the period (an
    // end it leaves open at the runs selected). Those that do not count go to the log (pikuno.files)
    // when `logUncounted`; a class's pupils' runs are logged by the class.
    void Show(std::vector<RunPtr> runs, const Period& period, bool logUncounted);
    // No runs, and nothing said of it.
    void Clear();
    void SetShown(bool shown);

    // The runs selected, newest first (readable ones only).
    std::vector<const RunRecord*> SelectedRuns() const;
    // The runs selected in the order read, newest first, whatever column the list is sorted by.
    std::vector<RunPtr> ChosenRuns() const;
    // Every run shown, newest first.
    const std::vector<RunPtr>& Runs() const { return m_runs; }
    // What the runs selected come to, as the window's summary says it, and their fact grid's cells.
    const RunSummary& Summary() const { return m_summary; }
    QString SummaryText() const;
    const std::map<Fact, FactCell>& Cells() const { return m_cells; }
    // The chart's points: first-try percent and median seconds per selected run, oldest first.
    const QList<QPointF>& PercentPoints() const { return m_percentPoints; }
    const QList<QPointF>& MedianPoints() const { return m_medianPoints; }
    // The days the chart spans.
    const DaySpan& ChartDays() const { return m_days; }

signals:
    // The runs selected changed, or the runs shown.
    void selectionChanged();

private:
    void FillList(bool logUncounted);
    void SelectionChanged();

    std::vector<RunPtr> m_runs;
    Period m_period;
    DaySpan m_days;
    RunSummary m_summary;
    std::map<Fact, FactCell> m_cells;
    RunChart* m_chart = nullptr;
    QList<QPointF> m_percentPoints;
    QList<QPointF> m_medianPoints;
};
