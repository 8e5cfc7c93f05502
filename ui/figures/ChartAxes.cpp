/*
 * Works out the numbers, dates and places of the records chart without drawing anything.
 * SecondsScale makes an axis of round steps from the slowest median. TimeScaleOf chooses span,
 * tick count and date format for a range of days, and TickAt, TicksThatFit and PlacedOnAxis all
 * work from that scale. The colour functions adjust a series' colour against each ground in turn.
 */
#include "ui/figures/ChartAxes.h"

#include "ui/figures/FigureColours.h"
#include "ui/platform/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// 1, 2 or 5 times a power of ten: the next at or above x, or the nearest.
double NiceNumber(double x, bool up)
{
    // x has to be above zero for the logarithm. q then lies from 1 to below 10: 1.25 goes to 2
    // when rounded up, to 1 when rounded to the nearest.
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / power;
    if (up)
        return (q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10) * power;
    return (q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10) * power;
}

// A gradient of one lightness side: moving away from each stop keeps clear of those before.
QColor StandingOut(QColor colour, const QList<QColor>& grounds)
{
    for (const QColor& ground : grounds)
        colour = KeepContrast(colour, ground, kGraphicsContrast);
    return colour;
}

} // namespace

ValueScale SecondsScale(const QList<QPointF>& median)
{
    double slowest = 1.0;
    for (const QPointF& p : median)
        slowest = std::max(slowest, p.y());
    const double largest = slowest * 1.2;
    ValueScale scale;
    // A slowest median of 4 s makes 4.8, rounded up to 5; a quarter of that, 1.25, gives a step of
    // 1, and so 6 ticks and a top of 5.
    scale.step = NiceNumber(NiceNumber(largest, true) / (kPercentScale.ticks - 1), false);
    scale.ticks = static_cast<int>(std::ceil(largest / scale.step)) + 1;
    scale.top = scale.step * (scale.ticks - 1);
    return scale;
}

QString PercentLabel(double percent) { return QString::asprintf(kPercentLabels, static_cast<int>(percent)); }

QString SecondsLabel(double seconds) { return QString::asprintf(kSecondsLabels, seconds); }

QDateTime TimeScale::TickAt(int tick) const
{
    const qint64 span = from.msecsTo(to);
    // Multiplied before dividing, so that the last tick lands exactly on `to`; a single tick
    // stands at `from`.
    return from.addMSecs(ticks > 1 ? span * tick / (ticks - 1) : 0);
}

TimeScale TimeScaleOf(QDate first, QDate last)
{
    if (last < first)
        std::swap(first, last);
    const auto days = static_cast<int>(first.daysTo(last)) + 1;
    const QDateTime from = first.startOfDay();
    // Four quarters of a day, or halves of two: the ticks at midnight, six and twelve o'clock.
    if (days <= 2)
        return { from, from.addDays(days), 5, days == 1 ? QStringLiteral("HH:mm") : QStringLiteral("MM/dd HH:mm"),
            true };
    // To the last moment of the last day, so that the last label reads that day.
    return { from, from.addDays(days).addMSecs(-1), std::min(days, 7),
        days > 300 ? QStringLiteral("yyyy/MM") : QStringLiteral("MM/dd") };
}

int TicksThatFit(const TimeScale& scale, double length, double labelWidth)
{
    if (length <= 0 || labelWidth <= 0)
        return scale.ticks;
    // There is one tick more than there are gaps: a length of 300 with labels of 80 has 3 gaps, so
    // 4 ticks. The clamp needs a scale of at least 2 ticks; TimeScaleOf gives no fewer than 3.
    const auto fit = static_cast<int>(std::floor(length / labelWidth)) + 1;
    return std::clamp(fit, 2, scale.ticks);
}

QList<QPointF> PlacedOnAxis(const QList<QPointF>& points, const TimeScale& scale)
{
    if (scale.hours)
        return points;
    QList<QPointF> placed = points;
    for (qsizetype first = 0; first < points.size();) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(points[first].x())).date();
        qsizetype end = first;
        while (
            end < points.size() && QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(points[end].x())).date() == day)
            ++end;
        const auto start = static_cast<double>(day.startOfDay().toMSecsSinceEpoch());
        // Measured from midnight to midnight, since a day on which the clocks change is not 24
        // hours long.
        const auto length = static_cast<double>(day.startOfDay().msecsTo(day.addDays(1).startOfDay()));
        // Each run stands in the middle of its share of the day: a single one at noon, two at 6
        // and 18 o'clock.
        for (qsizetype i = first; i < end; ++i)
            placed[i].setX(start + length * (static_cast<double>(i - first) + 0.5) / static_cast<double>(end - first));
        first = end;
    }
    return placed;
}

QColor PercentColour(const QList<QColor>& grounds) { return StandingOut(kFiguresBlue, grounds); }

QColor MedianColour(const QList<QColor>& grounds) { return StandingOut(kFiguresOrange, grounds); }
