#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The program's own modules: Qt plugins holding what only a teacher's window or command needs,
// loaded when first needed from beside the program (the portable layout) or from <prefix>/lib/pikuno/
// (installed), so that start-up does not pay for the libraries they bring.
struct ModuleKind {
    const char* file; // "pikuno-chart.so"
    const char* iid; // the interface id its plugin must declare
    const char* what; // what it is, for the teacher: "グラフを出す部品"
    const char* noEntry; // why a plugin of the right id that gives no such object cannot be used
    const QLoggingCategory& (*log)();
};

// The module's plugin object where `fits` takes it, from the first place that holds one that can be
// used; else nothing, and `whyNot` says why in words for the teacher: that it is missing, or which
// module could not be used and the reason. The reasons also go to the module's log. A module loaded
// stays loaded for the rest of the program: its code is in use.
QObject* LoadModule(const ModuleKind& kind, const std::function<bool(QObject*)>& fits, QString* whyNot);

// Where the module is looked for, in order.
QStringList ModulePlaces(const ModuleKind& kind);

namespace TestHooks {
// Looks for the module in this folder first (for tests, whose executables live elsewhere); an empty
// folder looks where the program does again.
void LookForModuleIn(const ModuleKind& kind, const QString& folder);
}
