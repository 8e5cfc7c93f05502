#include "ui/figures/RunChart.h"

#include "engine/records/Figures.h"
#include "engine/records/Records.h"
#include "ui/platform/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

namespace {

QString g_testFolder;

// The chart from the module at `place`, or nothing with the reason why not.
RunChart* LoadFrom(const QString& place, QWidget* parent, QString& reason)
{
    QPluginLoader module(place);
    // The description is read from the file without loading it: a module of another interface
    // version never runs.
    const QString iid = module.metaData().value(QStringLiteral("IID")).toString();
    if (!iid.isEmpty() && iid != QLatin1String(PIKUNO_RUN_CHART_FACTORY_IID)) {
        reason = QStringLiteral("この版の数遊帳の部品ではありません（%1。要るのは %2）")
                     .arg(iid, QLatin1String(PIKUNO_RUN_CHART_FACTORY_IID));
        return nullptr;
    }
    // Loaded, it stays loaded for the rest of the program: the chart's code lives there.
    if (auto* factory = qobject_cast<RunChartFactory*>(module.instance()))
        return factory->MakeChart(parent);
    reason = module.isLoaded() ? QStringLiteral("グラフを作る入口がありません") : module.errorString();
    return nullptr;
}

} // namespace

QStringList RunChartModulePlaces()
{
    const QString program = QCoreApplication::applicationDirPath();
    QStringList folders;
    if (!g_testFolder.isEmpty())
        folders << g_testFolder;
    // Portable: beside the program. Installed: <prefix>/bin/pikuno with <prefix>/lib/pikuno/.
    folders << program << program + QStringLiteral("/../lib/pikuno");
    QStringList places;
    for (const QString& folder : folders)
        places << QDir::cleanPath(folder + u'/' + QLatin1String(kRunChartModule));
    return places;
}

RunChart* MakeRunChart(QWidget* parent, QString* whyNot)
{
    QStringList troubles;
    const QStringList places = RunChartModulePlaces();
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QString reason;
        if (RunChart* chart = LoadFrom(place, parent, reason)) {
            qCInfo(lcChart).noquote() << "the chart comes from" << QFileInfo(place).canonicalFilePath();
            return chart;
        }
        qCInfo(lcChart).noquote() << "cannot use" << place << "-" << reason;
        troubles << QStringLiteral("グラフを出す部品（%1）を使えません：%2").arg(place, reason);
    }
    if (troubles.isEmpty()) {
        qCInfo(lcChart).noquote() << "no chart module in" << places.join(QStringLiteral(", "));
        troubles << QStringLiteral("グラフを出す部品（%1）が見つかりません。").arg(QLatin1String(kRunChartModule));
    }
    if (whyNot != nullptr)
        *whyNot = troubles.join(u'\n');
    return nullptr;
}

void ChartPoints(const std::vector<const RunRecord*>& newestFirst, QList<QPointF>& percent, QList<QPointF>& median)
{
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        const RunSummary own = Summarise({ *it });
        if (own.answered == 0)
            continue;
        const LocalDateTime& w = (*it)->when;
        const QDateTime when(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second));
        const double x = static_cast<double>(when.toMSecsSinceEpoch());
        percent << QPointF(x, own.Percent());
        median << QPointF(x, static_cast<double>(own.medianTenthsX2) / 20.0);
    }
}

namespace TestHooks {
void LookForRunChartIn(const QString& folder) { g_testFolder = folder; }
}
