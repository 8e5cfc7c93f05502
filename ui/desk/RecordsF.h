#pragma once

#include "engine/records/ClassRecords.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"
#include "engine/records/ReportSource.h"
#include "ui/report/Report.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class BackgroundJob;
class FactGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class RunChart;

// The teacher's records: every results file of the results folder, newest first, with the summary,
// a chart over time and the fact grids of the runs selected; and a drill of the problems that
// were missed or slow in them.
//
// With a class set up, the class first: a row of figures for each pupil over a period (this week,
// this month, all, or the days chosen). One pupil chosen shows that pupil's runs of the period as
// above; several show, in the grids, how many of them missed each fact or were slow on it, and the
// drill is of the facts most of them missed.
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
    QCheckBox* ShuffleBox; // "順番をまぜる(&M)"
    QPushButton* PractiseButton; // "まちがいを練習(&P)..."
    QPushButton* MakeButton; // "問題ファイルを作る(&N)..."
    QPushButton* PdfButton; // "PDF に保存(&S)..."
    QPushButton* PrintButton; // "印刷(&T)..."
    QPushButton* ExportButton; // "表計算用に書き出す(&E)..."
    QPushButton* ReloadButton; // "読み直す(&R)"
    QPushButton* CloseButton;

    // The entries of PeriodBox, in order.
    enum PeriodEntry { ThisWeek, ThisMonth, AllRuns, ChosenDays };

    // Shows the window above the window that opens it (centred on it the first time) and reads the
    // results folder, or the class folder, afresh.
    void ShowRecords(const QWidget* owner);
    void ReadFolder();
    void PractiseButtonClick();
    // The report of ChosenReport(): as a PDF where the save dialog says, or on paper.
    void PdfButtonClick();
    void PrintButtonClick();
    // Writes what ChosenReport covers as a workbook for spreadsheets, to the file the teacher names.
    void ExportButtonClick();
    void ApplyNotation(bool kanji);

    bool Reading() const;
    // A workbook is being written.
    bool Exporting() const;
    // The class is shown: one is set up and its folder was read.
    bool ClassShown() const;
    // The runs selected, newest first (readable ones only).
    std::vector<const RunRecord*> SelectedRuns() const;
    // The pupils selected, as indices into the pupils of the class read.
    std::vector<std::size_t> SelectedPupils() const;
    // What a report handed on covers, as the window stands: with a class, the pupils selected over
    // the period chosen (a report of the class when there are several); without one, the runs
    // selected, over the days from the first of them to the last.
    ReportSource ChosenReport() const;
    // The chart's points: first-try percent and median seconds per selected run, oldest first.
    QList<QPointF> PercentPoints() const;
    QList<QPointF> MedianPoints() const;

signals:
    // A problem file was written and should be the one in use.
    void problemFileMade(const QString& path);
    void drillRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeClassView();
    void ReadClass();
    void FigureClass();
    void FillPupils();
    void PupilsChanged();
    void PeriodChanged();
    Period ChosenPeriod() const;
    void ShowOneHistory(bool shown);
    bool ClassGridShown() const;
    void FillList();
    void SelectionChanged();
    void EnableReport();
    // Draws the report with a progress dialog that can cancel it; false when cancelled.
    bool DrawWithProgress(const std::function<bool(const ReportProgress&)>& draw);
    QString ProposedName(const char* extension) const;

    std::vector<RunPtr> m_runs;
    // Kept between reads, so that a read again reads only what changed; used by one job at a time,
    // and shared with it, so that a job still running when the window goes keeps it.
    std::shared_ptr<RecordsCache> m_cache = std::make_shared<RecordsCache>();
    std::shared_ptr<const ClassSheet> m_sheet; // the class as read last, with its rows
    std::map<Fact, ClassFactCell> m_classCells; // of the pupils selected
    std::set<std::pair<std::string, bool>> m_chosen; // the pupils selected, kept across reads
    QVBoxLayout* m_layout;
    QWidget* m_periodBar = nullptr;
    bool m_classMode = false;
    bool m_readingClass = false; // a read of the class's files has not finished
    bool m_kanji = false;
    bool m_datesSet = false;
    BackgroundJob* m_job;
    BackgroundJob* m_exportJob; // apart from the reads: an export's failure says nothing of what was read
    RunChart* m_chart = nullptr;
    QList<QPointF> m_percentPoints;
    QList<QPointF> m_medianPoints;
    bool m_placed = false;
};
