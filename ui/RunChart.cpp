#include "ui/RunChart.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

QString g_testFolder;

} // namespace

QStringList RunChartModulePlaces()
{
    const QString program = QCoreApplication::applicationDirPath();
    QStringList places;
    if (!g_testFolder.isEmpty())
        places << g_testFolder + u'/' + QLatin1String(kRunChartModule);
    // Portable: beside the program. Installed: <prefix>/bin/pikuno with <prefix>/lib/pikuno/.
    places << program + u'/' + QLatin1String(kRunChartModule)
           << program + QStringLiteral("/../lib/pikuno/") + QLatin1String(kRunChartModule);
    return places;
}

RunChart* MakeRunChart(QWidget* parent)
{
    for (const QString& place : RunChartModulePlaces()) {
        QLibrary module(place);
        // Kept loaded for the rest of the program: the chart's code lives there.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (const auto make = reinterpret_cast<MakeRunChartFunction>(module.resolve(kRunChartEntry)))
            return make(parent);
    }
    return nullptr;
}

namespace TestHooks {
void LookForRunChartIn(const QString& folder) { g_testFolder = folder; }
}
