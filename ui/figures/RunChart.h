#pragma once

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtPlugin>

#include <vector>

struct RunRecord;

// The records window's chart: the first-try percent and the median seconds of each selected run,
// over time. It is drawn with Qt Charts from a module of the program's own, loaded when the records
// window is first made, so that start-up does not pay for Qt Charts and the OpenGL libraries it
// brings.
class RunChart : public QWidget {
public:
    using QWidget::QWidget;
    // x: the run's time in milliseconds since the epoch; y: percent, or seconds. Oldest first, over the
    // days from `first` to `last` (TimeScaleOf).
    virtual void SetRuns(const QList<QPointF>& percent, const QList<QPointF>& median, QDate first, QDate last) = 0;
    virtual void SetSeriesNames(const QString& percent, const QString& median) = 0;
};

// What the module gives the program: a Qt plugin whose one object makes charts. The interface id
// carries a version: a module built for another version of this interface is turned away unloaded,
// and says so, instead of being called with the wrong layout.
class RunChartFactory {
public:
    virtual ~RunChartFactory() = default;
    virtual RunChart* MakeChart(QWidget* parent) = 0;
};
#define PIKUNO_RUN_CHART_FACTORY_IID "io.github.suyucho.pikuno.RunChartFactory/2"
Q_DECLARE_INTERFACE(RunChartFactory, PIKUNO_RUN_CHART_FACTORY_IID)

// The chart, or nothing when no place holds a module that can be used (LoadModule, beside the program
// or where it is installed); then `whyNot` says why, in words for the window: that it is missing, or
// which module could not be used and the reason. The reasons also go to the log (pikuno.chart).
RunChart* MakeRunChart(QWidget* parent, QString* whyNot);

// The chart's points of runs given newest first, oldest first: x the run's time in milliseconds
// since the epoch, y its first-try percent or its median seconds. Runs without answers have none.
void ChartPoints(const std::vector<const RunRecord*>& newestFirst, QList<QPointF>& percent, QList<QPointF>& median);

inline constexpr const char* kRunChartModule = "pikuno-chart.so";

namespace TestHooks {
// Looks for the module in this folder first (for tests, whose executables live elsewhere).
void LookForRunChartIn(const QString& folder);
}
