// The records window's chart, drawn with Qt Charts: built as the Qt plugin pikuno-chart.so, which
// the program loads when the records window is first made (see ui/figures/RunChart.h). Its axes follow
// ui/figures/ChartAxes, as the chart on paper does.
#include "ui/figures/RunChart.h"

#include "ui/figures/ChartAxes.h"
#include "ui/platform/Contrast.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

class QtRunChart : public RunChart {
public:
    explicit QtRunChart(QWidget* parent)
        : RunChart(parent)
        , m_chart(new QChart)
        , m_percent(new QLineSeries(m_chart))
        , m_median(new QLineSeries(m_chart))
        , m_time(new QDateTimeAxis(m_chart))
        , m_percentAxis(new QValueAxis(m_chart))
        , m_secondsAxis(new QValueAxis(m_chart))
    {
        // Light or dark as the window is, so that the chart is no bright panel on a dark desktop.
        m_chart->setTheme(IsDark(palette().color(QPalette::Window)) ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        m_chart->legend()->setAlignment(Qt::AlignBottom);
        for (QLineSeries* series : { m_percent, m_median }) {
            series->setPointsVisible(true);
            m_chart->addSeries(series);
        }
        m_percent->setColor(PercentColour(Background()));
        m_median->setColor(MedianColour(Background()));
        m_percentAxis->setRange(0, kPercentScale.top);
        m_percentAxis->setTickCount(kPercentScale.ticks);
        m_percentAxis->setLabelFormat(QLatin1String(kPercentLabels));
        m_secondsAxis->setLabelFormat(QLatin1String(kSecondsLabels));
        // One grid, the percent's steps, as on paper: the seconds' lines would cross it at other heights.
        m_secondsAxis->setGridLineVisible(false);
        m_chart->addAxis(m_time, Qt::AlignBottom);
        m_chart->addAxis(m_percentAxis, Qt::AlignLeft);
        m_chart->addAxis(m_secondsAxis, Qt::AlignRight);
        m_percent->attachAxis(m_time);
        m_percent->attachAxis(m_percentAxis);
        m_median->attachAxis(m_time);
        m_median->attachAxis(m_secondsAxis);
        auto* view = new QChartView(m_chart, this);
        view->setRenderHint(QPainter::Antialiasing);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        SetRuns({}, {}, QDate::currentDate(), QDate::currentDate());
        connect(m_chart, &QChart::plotAreaChanged, this, [this] { FitTimeTicks(); });
    }

    void SetRuns(const QList<QPointF>& percent, const QList<QPointF>& median, QDate first, QDate last) override
    {
        const TimeScale time = TimeScaleOf(first, last);
        m_percent->replace(PlacedOnAxis(percent, time));
        m_median->replace(PlacedOnAxis(median, time));
        m_time->setRange(time.from, time.to);
        m_time->setFormat(time.format);
        m_timeScale = time;
        FitTimeTicks();
        const ValueScale seconds = SecondsScale(median);
        m_secondsAxis->setRange(0, seconds.top);
        m_secondsAxis->setTickCount(seconds.ticks);
    }

    void SetSeriesNames(const QString& percent, const QString& median) override
    {
        m_percent->setName(percent);
        m_median->setName(median);
    }

private:
    // The time axis's labels whole: Qt Charts cuts every label short ("12/…") where they do not fit
    // between the ticks, as in a records window made narrow by a wide subtraction table.
    void FitTimeTicks()
    {
        const QFontMetricsF metrics(m_time->labelsFont());
        qreal widest = 0;
        for (int i = 0; i < m_timeScale.ticks; ++i)
            widest = std::max(widest, metrics.horizontalAdvance(m_timeScale.TickAt(i).toString(m_timeScale.format)));
        const int ticks = TicksThatFit(m_timeScale, m_chart->plotArea().width(), widest + metrics.height());
        if (m_time->tickCount() != ticks)
            m_time->setTickCount(ticks);
    }

    // What the series' lines lie on: the chart's background colour, or the stops of its gradient.
    QList<QColor> Background() const
    {
        const QBrush background = m_chart->backgroundBrush();
        if (background.gradient() == nullptr)
            return { background.color() };
        QList<QColor> stops;
        for (const QGradientStop& stop : background.gradient()->stops())
            stops << stop.second;
        return stops;
    }

    QChart* m_chart;
    QLineSeries* m_percent;
    QLineSeries* m_median;
    QDateTimeAxis* m_time;
    QValueAxis* m_percentAxis;
    QValueAxis* m_secondsAxis;
    TimeScale m_timeScale;
};

} // namespace

class QtRunChartFactory : public QObject, public RunChartFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PIKUNO_RUN_CHART_FACTORY_IID)
    Q_INTERFACES(RunChartFactory)

public:
    RunChart* MakeChart(QWidget* parent) override { return new QtRunChart(parent); }
};

#include "RunChartModule.moc"
