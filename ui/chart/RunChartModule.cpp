// The records window's chart, drawn with Qt Charts: built as the Qt plugin pikuno-chart.so, which
// the program loads when the records window is first made (see ui/RunChart.h).
#include "ui/figures/RunChart.h"

#include "ui/platform/Contrast.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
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
        // Blue and orange, as in the grids: apart for a red-green colour deficiency. Each made darker
        // or lighter where its line would not stand out from the chart's background.
        m_percent->setColor(OnBackground(QColor(0, 114, 178)));
        m_median->setColor(OnBackground(QColor(230, 159, 0)));
        m_percentAxis->setRange(0, 100);
        m_percentAxis->setLabelFormat(QStringLiteral("%d"));
        m_secondsAxis->setLabelFormat(QStringLiteral("%.1f"));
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
        SetRuns({}, {});
    }

    void SetRuns(const QList<QPointF>& percent, const QList<QPointF>& median) override
    {
        m_percent->replace(percent);
        m_median->replace(median);
        double slowest = 1.0;
        for (const QPointF& p : median)
            slowest = std::max(slowest, p.y());
        // A day on each side, so that a single run stands inside the chart; today without a run.
        const QDateTime first = percent.isEmpty()
            ? QDateTime::currentDateTime()
            : QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(percent.front().x()));
        const QDateTime last
            = percent.isEmpty() ? first : QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(percent.back().x()));
        m_time->setRange(first.addDays(-1), last.addDays(1));
        // A label a day at most, so that no two labels read the same date; months over a long history.
        const qint64 days = first.daysTo(last);
        m_time->setTickCount(static_cast<int>(std::clamp<qint64>(days + 3, 3, 7)));
        m_time->setFormat(days > 300 ? QStringLiteral("yyyy/MM") : QStringLiteral("MM/dd"));
        m_secondsAxis->setRange(0, slowest * 1.2);
        m_secondsAxis->applyNiceNumbers();
    }

    void SetSeriesNames(const QString& percent, const QString& median) override
    {
        m_percent->setName(percent);
        m_median->setName(median);
    }

private:
    QColor OnBackground(QColor colour) const
    {
        const QBrush background = m_chart->backgroundBrush();
        if (background.gradient() == nullptr)
            return KeepContrast(colour, background.color(), kGraphicsContrast);
        // A gradient of one lightness side: moving away from each stop keeps clear of those before.
        for (const QGradientStop& stop : background.gradient()->stops())
            colour = KeepContrast(colour, stop.second, kGraphicsContrast);
        return colour;
    }

    QChart* m_chart;
    QLineSeries* m_percent;
    QLineSeries* m_median;
    QDateTimeAxis* m_time;
    QValueAxis* m_percentAxis;
    QValueAxis* m_secondsAxis;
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
