// The records chart's axes, one set of rules for the window's chart (Qt Charts, in its module) and
// the chart on paper: the seconds' scale is the one Qt Charts makes nice on a five-tick axis, the
// time axis spans the days looked at, whole, with a label a day at most or hours over a day or two;
// and the window's chart keeps to them however its runs change.
#include "ui/figures/ChartAxes.h"
#include "ui/figures/RunChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <memory>

namespace {

// Median points with this slowest one (none for 0), a run a day from 1 March 2024.
QList<QPointF> Medians(double slowest)
{
    QList<QPointF> points;
    if (slowest > 0) {
        const QDateTime first(QDate(2024, 3, 1), QTime(9, 0));
        points << QPointF(static_cast<double>(first.toMSecsSinceEpoch()), slowest / 2)
               << QPointF(static_cast<double>(first.addDays(1).toMSecsSinceEpoch()), slowest);
    }
    return points;
}

// The window's chart, from its module beside the program; none, with why not, where it cannot load.
std::unique_ptr<RunChart> ModuleChart(QString& whyNot)
{
    TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
    std::unique_ptr<RunChart> chart(MakeRunChart(nullptr, &whyNot));
    TestHooks::LookForRunChartIn({});
    return chart;
}

} // namespace

class tst_chartaxes : public QObject {
    Q_OBJECT

private slots:
    void secondsScaleIsTheOneQtChartsMakesNice_data()
    {
        QTest::addColumn<double>("slowest"); // the slowest median; 0 for no run
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("ticks");
        QTest::newRow("no run: as a second") << 0.0 << 0.5 << 1.5 << 4;
        QTest::newRow("under a second: as a second") << 0.4 << 0.5 << 1.5 << 4;
        QTest::newRow("2.5 s") << 2.5 << 1.0 << 3.0 << 4;
        QTest::newRow("8 s") << 8.0 << 2.0 << 10.0 << 6;
        QTest::newRow("75 s") << 75.0 << 20.0 << 100.0 << 6;
    }
    void secondsScaleIsTheOneQtChartsMakesNice()
    {
        QFETCH(double, slowest);
        QFETCH(double, step);
        QFETCH(double, top);
        QFETCH(int, ticks);
        const ValueScale scale = SecondsScale(Medians(slowest));
        QCOMPARE(scale.step, step);
        QCOMPARE(scale.top, top);
        QCOMPARE(scale.ticks, ticks);
        QValueAxis axis;
        axis.setRange(0, std::max(1.0, slowest) * 1.2);
        axis.applyNiceNumbers();
        QCOMPARE(axis.max(), scale.top);
        QCOMPARE(axis.tickCount(), scale.ticks);
        QCOMPARE(SecondsLabel(scale.top), QString::number(scale.top, 'f', 1));
    }

    void timeScaleSpansTheDaysWhole_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("labels");
        const QDate day(2024, 3, 8);
        const QDateTime midnight(day, QTime(0, 0));
        // A day: its hours, so that its runs stand apart by their times.
        QTest::newRow("one day") << day << day << midnight << midnight.addDays(1) << 5 << "HH:mm"
                                 << QStringList { "00:00", "06:00", "12:00", "18:00", "00:00" };
        QTest::newRow("two days, given backwards")
            << day.addDays(1) << day << midnight << midnight.addDays(2) << 5 << "MM/dd HH:mm"
            << QStringList { "03/08 00:00", "03/08 12:00", "03/09 00:00", "03/09 12:00", "03/10 00:00" };
        // From there on a label a day at most, the last one the last day's.
        const QDateTime endOf
            = [](QDate last) { return QDateTime(last.addDays(1), QTime(0, 0)).addMSecs(-1); }(day.addDays(2));
        QTest::newRow("three days") << day << day.addDays(2) << midnight << endOf << 3 << "MM/dd"
                                    << QStringList { "03/08", "03/09", "03/10" };
        QTest::newRow("a month: seven labels")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QDateTime(QDate(2024, 3, 1), QTime(0, 0))
            << QDateTime(QDate(2024, 4, 1), QTime(0, 0)).addMSecs(-1) << 7 << "MM/dd"
            << QStringList { "03/01", "03/06", "03/11", "03/16", "03/21", "03/26", "03/31" };
        QTest::newRow("over 300 days: months")
            << QDate(2023, 4, 1) << QDate(2024, 3, 31) << QDateTime(QDate(2023, 4, 1), QTime(0, 0))
            << QDateTime(QDate(2024, 4, 1), QTime(0, 0)).addMSecs(-1) << 7 << "yyyy/MM"
            << QStringList { "2023/04", "2023/05", "2023/07", "2023/09", "2023/11", "2024/01", "2024/03" };
    }
    void timeScaleSpansTheDaysWhole()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, ticks);
        QFETCH(QString, format);
        QFETCH(QStringList, labels);
        const TimeScale time = TimeScaleOf(first, last);
        QCOMPARE(time.from, from);
        QCOMPARE(time.to, to);
        QCOMPARE(time.ticks, ticks);
        QCOMPARE(time.format, format);
        QStringList shown;
        for (int i = 0; i < time.ticks; ++i)
            shown << time.TickAt(i).toString(time.format);
        QCOMPARE(shown, labels);
        QCOMPARE(time.TickAt(ticks - 1), to);
    }

    // Runs of one day stand apart: at their times on an axis of hours; on an axis of days spread over
    // their day in the order of their times, a run alone at its day's noon.
    void runsOfADayStandApart_data()
    {
        QTest::addColumn<QDate>("last"); // of the axis, from 8 March
        QTest::addColumn<QList<QTime>>("times"); // the runs of 8 March, then one of 9 March at noon
        QTest::addColumn<QList<QTime>>("placed");
        const QList<QTime> times { QTime(9, 0), QTime(9, 30), QTime(14, 0) };
        QTest::newRow("an axis of hours: at their times")
            << QDate(2024, 3, 9) << times << QList<QTime> { QTime(9, 0), QTime(9, 30), QTime(14, 0), QTime(12, 0) };
        QTest::newRow("an axis of days: spread over the day")
            << QDate(2024, 3, 31) << times << QList<QTime> { QTime(4, 0), QTime(12, 0), QTime(20, 0), QTime(12, 0) };
        QTest::newRow("one run a day: at noon")
            << QDate(2024, 3, 31) << QList<QTime> { QTime(23, 30) } << QList<QTime> { QTime(12, 0), QTime(12, 0) };
    }
    void runsOfADayStandApart()
    {
        QFETCH(QDate, last);
        QFETCH(QList<QTime>, times);
        QFETCH(QList<QTime>, placed);
        const QDate day(2024, 3, 8);
        QList<QPointF> points;
        for (const QTime& time : times)
            points << QPointF(static_cast<double>(QDateTime(day, time).toMSecsSinceEpoch()), 50);
        points << QPointF(static_cast<double>(QDateTime(day.addDays(1), QTime(12, 0)).toMSecsSinceEpoch()), 75);
        const QList<QPointF> on = PlacedOnAxis(points, TimeScaleOf(day, last));
        QCOMPARE(on.size(), points.size());
        for (qsizetype i = 0; i < on.size(); ++i) {
            QCOMPARE(on[i].y(), points[i].y());
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(on[i].x()));
            QCOMPARE(at.time(), placed[i]);
            QCOMPARE(at.date(), i + 1 < on.size() ? day : day.addDays(1)); // never in another day
        }
    }

    // The window's chart sets its axes by the same rules, whatever runs it showed before: Qt Charts
    // makes a range nice on the axis's last tick count, which would leave the screen with other
    // numbers than the paper.
    void theWindowsChartKeepsToTheRules()
    {
        QString whyNot;
        const std::unique_ptr<RunChart> chart = ModuleChart(whyNot);
        QVERIFY2(chart != nullptr, qPrintable(whyNot));
        auto* view = chart->findChild<QChartView*>();
        QVERIFY(view != nullptr);
        QValueAxis* seconds = nullptr;
        QValueAxis* percent = nullptr;
        for (QAbstractAxis* axis : view->chart()->axes(Qt::Vertical))
            (axis->alignment() == Qt::AlignRight ? seconds : percent) = qobject_cast<QValueAxis*>(axis);
        auto* time = qobject_cast<QDateTimeAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(seconds != nullptr && percent != nullptr && time != nullptr);
        for (const double slowest : { 2.5, 8.0, 75.0, 2.5 }) {
            const QList<QPointF> median = Medians(slowest);
            QList<QPointF> firstTries;
            for (const QPointF& p : median)
                firstTries << QPointF(p.x(), 75);
            // The days of the runs, whatever they were: the window gives its period's.
            const QDate first(2024, 3, 1);
            const QDate last = first.addDays(static_cast<int>(slowest));
            chart->SetRuns(firstTries, median, first, last);
            const ValueScale scale = SecondsScale(median);
            QCOMPARE(seconds->max(), scale.top);
            QCOMPARE(seconds->tickCount(), scale.ticks);
            QCOMPARE(percent->max(), kPercentScale.top);
            QCOMPARE(percent->tickCount(), kPercentScale.ticks);
            const TimeScale days = TimeScaleOf(first, last);
            // Its runs where the paper puts them too.
            auto* series = qobject_cast<QLineSeries*>(view->chart()->series().value(0));
            QVERIFY(series != nullptr);
            QCOMPARE(series->points(), PlacedOnAxis(firstTries, days));
            QCOMPARE(time->min(), days.from);
            QCOMPARE(time->max(), days.to);
            QCOMPARE(time->tickCount(), days.ticks);
            QCOMPARE(time->format(), days.format);
        }
    }

    // The window's chart reads at any width: each date label whole between its ticks, fewer of them
    // where the chart is narrow (as beside a subtraction table up to 15), and one grid, the percent's.
    void theWindowsChartsDatesReadWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QDate>("last"); // from 1 December
        QTest::addColumn<bool>("all"); // every tick of the rules
        QTest::newRow("a month, wide") << 900 << QDate(2026, 12, 31) << true;
        QTest::newRow("a month, narrow") << 300 << QDate(2026, 12, 31) << false;
        QTest::newRow("two days, narrow") << 300 << QDate(2026, 12, 2) << false;
        QTest::newRow("a year, very narrow") << 160 << QDate(2027, 11, 30) << false;
    }
    void theWindowsChartsDatesReadWhole()
    {
        QFETCH(int, width);
        QFETCH(QDate, last);
        QFETCH(bool, all);
        QString whyNot;
        const std::unique_ptr<RunChart> chart = ModuleChart(whyNot);
        QVERIFY2(chart != nullptr, qPrintable(whyNot));
        auto* view = chart->findChild<QChartView*>();
        QVERIFY(view != nullptr);
        const QDate first(2026, 12, 1);
        chart->SetRuns({}, {}, first, last);
        chart->resize(width, 340);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
        auto* time = qobject_cast<QDateTimeAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(time != nullptr);
        const TimeScale days = TimeScaleOf(first, last);
        QTRY_VERIFY(view->chart()->plotArea().width() > 0);
        const double room = view->chart()->plotArea().width() / (time->tickCount() - 1);
        const QFontMetricsF metrics(time->labelsFont());
        for (int i = 0; i < time->tickCount(); ++i) {
            const QDateTime at = days.from.addMSecs(days.from.msecsTo(days.to) * i / (time->tickCount() - 1));
            QVERIFY2(metrics.horizontalAdvance(at.toString(days.format)) < room, qPrintable(at.toString(days.format)));
        }
        QVERIFY(time->tickCount() >= 2);
        QCOMPARE(time->tickCount() == days.ticks, all);
        for (QAbstractAxis* axis : view->chart()->axes(Qt::Vertical))
            QCOMPARE(axis->isGridLineVisible(), axis->alignment() == Qt::AlignLeft);
    }
};

QTEST_MAIN(tst_chartaxes)
#include "tst_chartaxes.moc"
