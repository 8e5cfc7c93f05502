#pragma once

// The records chart's axes, as the window's chart (drawn with Qt Charts in its module) and the chart
// on paper both lay them out: the first-try percent against the left axis, the median seconds against
// the right, each run a point in time. Compiled into each module that draws a chart: the program
// itself draws none.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

// A value axis from 0 in round steps: `ticks` numbers from 0 to `top`, `step` apart.
struct ValueScale {
    double step = 1;
    double top = 4;
    int ticks = 5;
    bool operator==(const ValueScale&) const = default;
};

// The first-try percent: 0 to 100 in quarters.
inline constexpr ValueScale kPercentScale { 25, 100, 5 };

// The median seconds: from 0 to a round number above a fifth more than the slowest median (1 s at
// least), cut into about four steps of 1, 2 or 5 times a power of ten. These are the numbers that
// Qt Charts' applyNiceNumbers makes of that range on a five-tick axis.
ValueScale SecondsScale(const QList<QPointF>& median);

// The axes' numbers in printf's patterns, as Qt Charts takes them.
inline constexpr const char* kPercentLabels = "%d";
inline constexpr const char* kSecondsLabels = "%.1f";
QString PercentLabel(double percent);
QString SecondsLabel(double seconds);

// The time axis over the days looked at, from the first's midnight to the end of the last, each run
// at its time: the same days for every chart of a report, whoever's runs it shows. A label a day at
// most, so that no two labels read the same date, and months over a long span; over a day or two,
// hours, so that the runs of a day stand apart.
struct TimeScale {
    QDateTime from;
    QDateTime to;
    int ticks = 3;
    QString format;
    bool hours = false; // over a day or two: the ticks at hours of the day, the runs at their times
    // The time of a tick, the ticks evenly spread from `from` to `to`.
    QDateTime TickAt(int tick) const;
};
// From `first` to `last`, both whole (in either order).
TimeScale TimeScaleOf(QDate first, QDate last);
// How many of the scale's ticks leave each label of `labelWidth` its room on an axis `length` long:
// fewer, still spread evenly over the days, where a narrow chart would cut every label short; all of
// them on an axis not laid out yet (a length of 0).
int TicksThatFit(const TimeScale& scale, double length, double labelWidth);
// Where the runs' points (x a run's time in milliseconds since the epoch, oldest first) stand on the
// axis: at their times where the axis is in hours; on an axis of days, the runs of a day spread over
// it in the order of their times, so that two runs an hour apart are two points, not one.
QList<QPointF> PlacedOnAxis(const QList<QPointF>& points, const TimeScale& scale);

// The series' colours: the figures' blue and orange, each made lighter or darker where its line would
// not stand out from what it lies on: the chart's background, or each stop of its gradient.
QColor PercentColour(const QList<QColor>& grounds);
QColor MedianColour(const QList<QColor>& grounds);
