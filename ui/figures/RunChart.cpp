/*
 * Loads the chart's plugin module and has its factory build the widget, and separately turns run
 * records into the two lists of points that such a chart takes.
 */
#include "ui/figures/RunChart.h"

#include "engine/records/Figures.h"
#include "engine/records/Records.h"
#include "ui/platform/Logging.h"
#include "ui/platform/Modules.h"

#include <QDateTime>

namespace {

const ModuleKind kChartModule { kRunChartModule, PIKUNO_RUN_CHART_FACTORY_IID, "グラフを出す部品",
    "グラフを作る入口がありません", &lcChart };

} // namespace

RunChart* MakeRunChart(QWidget* parent, QString* whyNot)
{
    QObject* module = LoadModule(
        kChartModule, [](QObject* object) { return qobject_cast<RunChartFactory*>(object) != nullptr; }, whyNot);
    return module == nullptr ? nullptr : qobject_cast<RunChartFactory*>(module)->MakeChart(parent);
}

void ChartPoints(const std::vector<const RunRecord*>& newestFirst, QList<QPointF>& percent, QList<QPointF>& median)
{
    // Walks backwards to put the oldest run first, and appends: points already in the lists stay.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        const RunSummary own = Summarise({ *it });
        // A run without answers adds to neither list, so the two grow in step.
        if (own.answered == 0)
            continue;
        const LocalDateTime& w = (*it)->when;
        const QDateTime when(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second));
        const double x = static_cast<double>(when.toMSecsSinceEpoch());
        percent << QPointF(x, own.Percent());
        // The field counts twice the median in tenths of a second, hence 20: 45 gives 2.25 s.
        median << QPointF(x, static_cast<double>(own.medianTenthsX2) / 20.0);
    }
}

namespace TestHooks {
void LookForRunChartIn(const QString& folder) { LookForModuleIn(kChartModule, folder); }
}
