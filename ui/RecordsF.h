#pragma once

#include "engine/Records.h"

#include <QDialog>

#include <vector>

class BackgroundJob;
class FactGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class RunChart;

// The teacher's records: every results file of the results folder, newest first, with the summary,
// a chart over time and the fact grids of the runs selected; and a drill of the problems that
// were missed or slow in them.
class TRecordsForm : public QDialog {
    Q_OBJECT

public:
    TRecordsForm();

    QTreeWidget* RunList;
    QLabel* SummaryLabel;
    QWidget* ChartView; // the chart, or a word that its module is missing
    FactGrid* AdditionGrid;
    FactGrid* SubtractionGrid;
    QLabel* LegendLabel;
    QCheckBox* ShuffleBox; // "順番をまぜる(&M)"
    QPushButton* PractiseButton; // "まちがいを練習(&P)..."
    QPushButton* MakeButton; // "問題ファイルを作る(&N)..."
    QPushButton* ReloadButton; // "読み直す(&R)"
    QPushButton* CloseButton;

    // Shows the window above the window that opens it (centred on it the first time) and reads the
    // results folder afresh.
    void ShowRecords(const QWidget* owner);
    void ReadFolder();
    void PractiseButtonClick();
    void ApplyNotation(bool kanji);

    bool Reading() const;
    // The runs selected, newest first (readable ones only).
    std::vector<const RunRecord*> SelectedRuns() const;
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
    void FillList();
    void SelectionChanged();

    std::vector<RunPtr> m_runs;
    RecordsCache m_cache;
    BackgroundJob* m_job;
    RunChart* m_chart = nullptr;
    QList<QPointF> m_percentPoints;
    QList<QPointF> m_medianPoints;
    bool m_placed = false;
};
