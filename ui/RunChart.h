#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

// The records window's chart: the first-try percent and the median seconds of each selected run,
// over time. It is drawn with Qt Charts from a module of the program's own, loaded when the records
// window is first made, so that start-up does not pay for Qt Charts and the OpenGL libraries it
// brings.
class RunChart : public QWidget {
public:
    using QWidget::QWidget;
    // x: the run's time in milliseconds since the epoch; y: percent, or seconds. Oldest first.
    virtual void SetRuns(const QList<QPointF>& percent, const QList<QPointF>& median) = 0;
    virtual void SetSeriesNames(const QString& percent, const QString& median) = 0;
};

// The chart, or nothing when the module cannot be loaded from any of its places.
RunChart* MakeRunChart(QWidget* parent);

// Where the module is looked for: beside the program, and where it is installed.
QStringList RunChartModulePlaces();

// The module's one entry point.
using MakeRunChartFunction = RunChart* (*)(QWidget* parent);
inline constexpr const char* kRunChartModule = "pikuno-chart.so";
inline constexpr const char* kRunChartEntry = "PikunoMakeRunChart";

namespace TestHooks {
// Looks for the module in this folder first (for tests, whose executables live elsewhere).
void LookForRunChartIn(const QString& folder);
}
