#pragma once

#include "engine/records/Records.h"
#include "engine/records/ReportSource.h"
#include "ui/desk/ClassView.h"

#include <QDialog>
#include <QList>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

class BackgroundJob;
class FactGrid;
class FluencyView;
class HandOnButtons;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class RunHistory;
class TRecordsForm;

namespace TestHooks {
// What a test reads of the records window beyond its controls: a read or a workbook under way, the
// class shown, the points its chart was given.
bool Reading(const TRecordsForm& window);
bool Exporting(const TRecordsForm& window);
bool ClassShown(const TRecordsForm& window);
QList<QPointF> PercentPoints(const TRecordsForm& window);
QList<QPointF> MedianPoints(const TRecordsForm& window);
DaySpan ChartDays(const TRecordsForm& window);
}

// The teacher's records: every results file of the results folder, newest first, with the summary,
// a chart over time and the fact grids of the runs selected; and a drill of the problems that
// were missed or slow in them.
//
// With a class set up, the class first: a row of figures for each pupil over a period (this week,
// this month, all, or the days chosen). One pupil chosen shows that pupil's runs of the period as
// above; several show, in the grids, how many of them missed each fact or were slow on it, and the
// drill is of the facts most of them missed.
//
// The window composes three parts: the one history (RunHistory), the class (ClassView, made when a
// class is first shown) and what is handed on (HandOnButtons); it holds the summary, the grids and
// the drill that all of them share.
class TRecordsForm : public QDialog {
    Q_OBJECT

public:
    TRecordsForm();

    // The class's controls, made when a class is first shown.
    QLabel* PeriodLabel = nullptr; // "期間(&D):"
    QComboBox* PeriodBox = nullptr; // this week, this month, all, the days chosen
    QDateEdit* FromDate = nullptr;
    QDateEdit* ToDate = nullptr;
    QTreeWidget* PupilList = nullptr;
    QTreeWidget* RunList;
    QLabel* SummaryLabel;
    QWidget* ChartView; // the chart, or a word that its module is missing
    FactGrid* AdditionGrid;
    FactGrid* SubtractionGrid;
    QLabel* LegendLabel;
    // The grids and the chart, and beside them, where the teacher offers the pupils their own
    // practice, what the records say of its facts (FluencyView).
    QTabWidget* ViewTabs;
    FluencyView* Fluency;
    QCheckBox* ShuffleBox; // "順番をまぜる(&M)"
    QPushButton* PractiseButton; // "まちがいを練習(&P)..."
    QPushButton* MakeButton; // "問題ファイルを作る(&N)..."
    QPushButton* PdfButton; // "PDF に保存(&S)..."
    QPushButton* PrintButton; // "印刷(&T)..."
    QPushButton* ExportButton; // "表計算用に書き出す(&E)..."
    QPushButton* ReloadButton; // "読み直す(&R)"
    QPushButton* CloseButton;

    // The entries of PeriodBox, in order.
    using enum ClassView::PeriodEntry;
    // The pages of ViewTabs.
    enum ViewTab { RunsTab, FluencyTab };

    // Shows the window above the window that opens it (centred on it the first time) and reads the
    // results folder, or the class folder, afresh.
    void ShowAbove(const QWidget* owner);
    void ReadFolder();
    void PractiseButtonClick();

    // The runs selected, newest first (readable ones only).
    std::vector<const RunRecord*> SelectedRuns() const;
    // The pupils selected, as indices into the pupils of the class read.
    std::vector<std::size_t> SelectedPupils() const;
    // What a report handed on covers, as the window stands: with a class, the pupils selected over
    // the period chosen (a report of the class when there are several); without one, the runs
    // selected, over the days from the first of them to the last.
    ReportSource ChosenReport() const;

signals:
    // A problem file was written and should be the one in use.
    void problemFileMade(const QString& path);
    void drillRequested();
    // The class view found a conflict copy of the class list, and the teacher asks to take its names.
    void classListMergeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeClassView();
    void RunsChanged();
    void PupilsChanged();
    void ShowOneHistory(bool shown);
    // Shows what the records say of the practice of the pupil or the pupils chosen, where one is
    // offered; the tab is there only then.
    void ShowFluency();
    bool ClassGridShown() const;
    void EnableReport();
    // The figures of a report of ChosenReport(): the class's rows and cells as the window shows them,
    // or those of the runs selected.
    ReportFigures ChosenFigures(const ReportSource& source) const;

    // Kept between reads, so that a read again reads only what changed; used by one job at a time,
    // and shared with it, so that a job still running when the window goes keeps it.
    std::shared_ptr<RecordsCache> m_cache = std::make_shared<RecordsCache>();
    BackgroundJob* m_job; // the reads, one at a time
    RunHistory* m_history;
    ClassView* m_class = nullptr;
    HandOnButtons* m_handOn;
    QVBoxLayout* m_layout;
    bool m_classMode = false; // a class is set up: its view is shown, its folder being read or read
    // Without a class, the settings file's practice where it is offered, read with the folder.
    std::optional<PracticeSetup> m_practice;
    // Its fluency over the folder's runs as of a day, kept while the runs and the day stay: every
    // change of the selection asks for the report's source.
    mutable std::shared_ptr<const FluencySheet> m_ownFluency;
    mutable const RunRecord* m_ownFluencyNewest = nullptr;
    mutable std::size_t m_ownFluencyRuns = 0;
    bool m_placed = false;

    friend bool TestHooks::Reading(const TRecordsForm&);
    friend bool TestHooks::Exporting(const TRecordsForm&);
    friend bool TestHooks::ClassShown(const TRecordsForm&);
    friend QList<QPointF> TestHooks::PercentPoints(const TRecordsForm&);
    friend QList<QPointF> TestHooks::MedianPoints(const TRecordsForm&);
    friend DaySpan TestHooks::ChartDays(const TRecordsForm&);
};
