/*
 * Draws a pupil's runs as a two-line chart on paper, percent against the left axis and median
 * seconds against the right, over a shared time axis. The runs become two point lists first, and
 * with no percent points a framed message takes the chart's place. Otherwise the scales and label
 * widths are worked out before anything is drawn, because they decide how much of the rectangle is
 * left to plot in. Grid, labels, curves and legend then follow in that order, so the curves lie
 * over the grid.
 */
#include "ui/report/PaperChart.h"

#include "engine/records/DeskWords.h"
#include "ui/figures/ChartAxes.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/figures/RunChart.h"
#include "ui/platform/TextBatch.h"
#include "ui/report/PaperText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {

// A mark a run over a month or so of runs; over more runs the marks only blacken the line.
constexpr qsizetype kMarkedRuns = 31;

} // namespace

// Sizes are in the painter's current units, which the caller has scaled to points. The time axis
// comes from `days` and not from the runs, so charts given the same days share the same dates
// across.
void DrawPaperChart(
    QPainter& painter, const QRectF& rect, const std::vector<const RunRecord*>& runs, const DaySpan& days)
{
    QList<QPointF> percent;
    QList<QPointF> median;
    ChartPoints(runs, percent, median);
    // Returns before the save below, so the font, pen and brush set here stay on the painter.
    if (percent.isEmpty()) {
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        painter.setFont(PaperFont(11));
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, QString::fromUtf8(kNoRunsInPeriod));
        return;
    }
    const QFont font = PaperFont(8);
    const QFontMetricsF metrics(font);
    const double line = metrics.height();

    const ValueScale seconds = SecondsScale(median);
    const TimeScale time = TimeScaleOf(QDate(days.first.year, days.first.month, days.first.day),
        QDate(days.last.year, days.last.month, days.last.day));
    const auto from = static_cast<double>(time.from.toMSecsSinceEpoch());
    const auto to = static_cast<double>(time.to.toMSecsSinceEpoch());

    QStringList secondsLabels;
    for (int i = 0; i < seconds.ticks; ++i)
        secondsLabels << SecondsLabel(seconds.step * i);
    // The widest seconds label sets the right margin, so the labels must exist before the plot
    // area does.
    double rightLabels = 0;
    for (const QString& label : secondsLabels)
        rightLabels = std::max(rightLabels, metrics.horizontalAdvance(label));
    const double legend = line + 8;
    // Half a line is kept above for the topmost label, which is centred on its grid line. With a
    // line of 10, the legend band is 18 and the plot ends 32 above the bottom: dates take 30 to 20
    // above it, the legend's text 14 to 4.
    const QRectF area(
        QPointF(rect.left() + metrics.horizontalAdvance(PercentLabel(kPercentScale.top)) + 6, rect.top() + line / 2),
        QPointF(rect.right() - rightLabels - 6, rect.bottom() - legend - line - 4));
    const auto xOf = [&](double x) { return area.left() + (x - from) / (to - from) * area.width(); };
    // Painter y grows downwards, so values are subtracted from the bottom: 0 lies on the lower
    // edge, the scale's top on the upper.
    const auto percentY = [&](double y) { return area.bottom() - y / kPercentScale.top * area.height(); };
    const auto secondsY = [&](double y) { return area.bottom() - y / seconds.top * area.height(); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    // The grid: the percent's steps across, the dates' ticks down.
    const QColor gridLine(0xd7, 0xd6, 0xd5);
    const QColor ink(0x40, 0x40, 0x40);
    TextBatch labels(font, painter.device());
    for (int i = 0; i < kPercentScale.ticks; ++i) {
        const double value = kPercentScale.step * i;
        const double y = percentY(value);
        painter.setPen(QPen(gridLine, 0.5));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        labels.Add(QRectF(rect.left(), y - line / 2, area.left() - rect.left() - 4, line),
            Qt::AlignRight | Qt::AlignVCenter, PercentLabel(value), ink);
    }
    // Labels alone: the horizontal grid lines belong to the percent steps.
    for (int i = 0; i < seconds.ticks; ++i) {
        const double y = secondsY(seconds.step * i);
        labels.Add(QRectF(area.right() + 4, y - line / 2, rightLabels + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
            secondsLabels[i], ink);
    }
    for (int i = 0; i < time.ticks; ++i) {
        // The first and last ticks fall on the plot's edges, so five ticks stand at 0, 1/4, 1/2,
        // 3/4 and 1 of its width. This needs at least two ticks.
        const double x = area.left() + area.width() * i / (time.ticks - 1);
        painter.setPen(QPen(gridLine, 0.5));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        labels.Add(QRectF(x - 40, area.bottom() + 2, 80, line), Qt::AlignHCenter | Qt::AlignTop,
            time.TickAt(i).toString(time.format), ink);
    }
    painter.setPen(QPen(ink, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    labels.Draw(painter);

    // Index 0 is percent and 1 is median in the colours, the placed points and the legend's names
    // alike; the loop picks the y scale by it.
    const QColor colours[] = { PercentColour({ Qt::white }), MedianColour({ Qt::white }) };
    const QList<QPointF> placed[] = { PlacedOnAxis(percent, time), PlacedOnAxis(median, time) };
    for (int s = 0; s < 2; ++s) {
        QPolygonF points;
        for (const QPointF& p : placed[s])
            points << QPointF(xOf(p.x()), s == 0 ? percentY(p.y()) : secondsY(p.y()));
        painter.setPen(QPen(colours[s], 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
        if (points.size() <= kMarkedRuns) {
            painter.setBrush(colours[s]);
            for (const QPointF& p : points)
                painter.drawEllipse(p, 2.0, 2.0);
        }
    }

    // The legend under the chart, as the window has it.
    const QString names[] = { QString::fromUtf8(kPercentSeries), QString::fromUtf8(kMedianSeries) };
    // An entry is an 8 wide swatch, a gap of 4, its name and 16 after it, so a name 40 wide takes
    // 68. The drawing loop must advance by the same sum to stay centred as measured here.
    double width = 0;
    for (const QString& name : names)
        width += 8 + 4 + metrics.horizontalAdvance(name) + 16;
    double x = rect.center().x() - width / 2;
    const double y = rect.bottom() - legend + 4;
    for (int s = 0; s < 2; ++s) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours[s]);
        painter.drawRect(QRectF(x, y + (line - 8) / 2, 8, 8));
        painter.setPen(ink);
        const double textWidth = metrics.horizontalAdvance(names[s]);
        painter.drawText(QRectF(x + 12, y, textWidth + 1, line), Qt::AlignLeft | Qt::AlignVCenter, names[s]);
        x += 8 + 4 + textWidth + 16;
    }
    painter.restore();
}
