// The records chart's axes, one set of rules for the window's chart (Qt Charts, in its module) and
// the chart on paper: the seconds' scale is the one Qt Charts makes nice on a five-tick axis, the
// time axis spans the runs and a day either side with a label a day at most; and the window's chart
// keeps to them however its runs change.
#include "ui/figures/ChartAxes.h"
#include "ui/figures/RunChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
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

QPointF At(const QDateTime& when, double y = 50) { return { static_cast<double>(when.toMSecsSinceEpoch()), y }; }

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

    void timeScaleSpansTheRunsAndADayEitherSide_data()
    {
        QTest::addColumn<QList<QPointF>>("runs");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("format");
        const QDateTime morning(QDate(2024, 3, 8), QTime(9, 0));
        QTest::newRow("one run") << QList { At(morning) } << morning.addDays(-1) << morning.addDays(1) << 3 << "MM/dd";
        // Two hours apart, on two days of the calendar: a label for each day and one either side.
        const QDateTime late(QDate(2024, 3, 8), QTime(23, 0));
        const QDateTime early(QDate(2024, 3, 9), QTime(1, 0));
        QTest::newRow("either side of midnight")
            << QList { At(late), At(early) } << late.addDays(-1) << early.addDays(1) << 4 << "MM/dd";
        const QDateTime weeksOn = morning.addDays(19);
        QTest::newRow("three weeks: seven labels at most")
            << QList { At(morning), At(weeksOn) } << morning.addDays(-1) << weeksOn.addDays(1) << 7 << "MM/dd";
        const QDateTime yearOn = morning.addDays(301);
        QTest::newRow("over 300 days: months")
            << QList { At(morning), At(yearOn) } << morning.addDays(-1) << yearOn.addDays(1) << 7 << "yyyy/MM";
        QTest::newRow("no run: around today")
            << QList<QPointF> {} << morning.addDays(-1) << morning.addDays(1) << 3 << "MM/dd";
    }
    void timeScaleSpansTheRunsAndADayEitherSide()
    {
        QFETCH(QList<QPointF>, runs);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, ticks);
        QFETCH(QString, format);
        const TimeScale time = TimeScaleOf(runs, QDateTime(QDate(2024, 3, 8), QTime(9, 0)));
        QCOMPARE(time.from, from);
        QCOMPARE(time.to, to);
        QCOMPARE(time.ticks, ticks);
        QCOMPARE(time.format, format);
        QCOMPARE(time.TickAt(0), from);
        QCOMPARE(time.TickAt(ticks - 1), to);
    }

    // The window's chart sets its axes by the same rules, whatever runs it showed before: Qt Charts
    // makes a range nice on the axis's last tick count, which would leave the screen with other
    // numbers than the paper.
    void theWindowsChartKeepsToTheRules()
    {
        TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        QString whyNot;
        std::unique_ptr<RunChart> chart(MakeRunChart(nullptr, &whyNot));
        TestHooks::LookForRunChartIn({});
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
            chart->SetRuns(firstTries, median);
            const ValueScale scale = SecondsScale(median);
            QCOMPARE(seconds->max(), scale.top);
            QCOMPARE(seconds->tickCount(), scale.ticks);
            QCOMPARE(percent->max(), kPercentScale.top);
            QCOMPARE(percent->tickCount(), kPercentScale.ticks);
            const TimeScale days = TimeScaleOf(firstTries, {});
            QCOMPARE(time->min(), days.from);
            QCOMPARE(time->max(), days.to);
            QCOMPARE(time->tickCount(), days.ticks);
            QCOMPARE(time->format(), days.format);
        }
    }
};

QTEST_MAIN(tst_chartaxes)
#include "tst_chartaxes.moc"
