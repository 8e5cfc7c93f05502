#include "ui/platform/Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QPluginLoader>

namespace {

QHash<QString, QString> g_testFolders;

// The folder of the executable: the commands that need no display ask before any QCoreApplication
// exists, which applicationDirPath() needs.
QString ProgramFolder() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath(); }

// The object of the module at `place`, or nothing with the reason why not.
QObject* LoadFrom(
    const ModuleKind& kind, const QString& place, const std::function<bool(QObject*)>& fits, QString& reason)
{
    QPluginLoader module(place);
    // Every symbol at once: a module that needs what this program does not have fails here, with
    // the loader's word on it, not when a button calls it.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    // The description is read from the file without loading it: a module of another interface
    // version never runs.
    const QString iid = module.metaData().value(QStringLiteral("IID")).toString();
    if (!iid.isEmpty() && iid != QLatin1String(kind.iid)) {
        reason
            = QStringLiteral("この版の数遊帳の部品ではありません（%1。要るのは %2）").arg(iid, QLatin1String(kind.iid));
        return nullptr;
    }
    if (QObject* object = module.instance(); object != nullptr && fits(object))
        return object;
    reason = module.isLoaded() ? QString::fromUtf8(kind.noEntry) : module.errorString();
    return nullptr;
}

} // namespace

QStringList ModulePlaces(const ModuleKind& kind)
{
    const QString program = ProgramFolder();
    QStringList folders;
    if (const QString test = g_testFolders.value(QLatin1String(kind.file)); !test.isEmpty())
        folders << test;
    // Portable: beside the program. Installed: <prefix>/bin/pikuno with <prefix>/lib/pikuno/.
    folders << program << program + QStringLiteral("/../lib/pikuno");
    QStringList places;
    for (const QString& folder : folders)
        places << QDir::cleanPath(folder + u'/' + QLatin1String(kind.file));
    return places;
}

QObject* LoadModule(const ModuleKind& kind, const std::function<bool(QObject*)>& fits, QString* whyNot)
{
    const QString what = QString::fromUtf8(kind.what);
    QStringList troubles;
    const QStringList places = ModulePlaces(kind);
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QString reason;
        if (QObject* object = LoadFrom(kind, place, fits, reason)) {
            qCInfo(kind.log).noquote() << kind.file << "comes from" << QFileInfo(place).canonicalFilePath();
            return object;
        }
        qCInfo(kind.log).noquote() << "cannot use" << place << "-" << reason;
        troubles << QStringLiteral("%1（%2）を使えません：%3").arg(what, place, reason);
    }
    if (troubles.isEmpty()) {
        qCInfo(kind.log).noquote() << "no" << kind.file << "in" << places.join(QStringLiteral(", "));
        troubles << QStringLiteral("%1（%2）が見つかりません。").arg(what, QLatin1String(kind.file));
    }
    if (whyNot != nullptr)
        *whyNot = troubles.join(u'\n');
    return nullptr;
}

namespace TestHooks {
void LookForModuleIn(const ModuleKind& kind, const QString& folder)
{
    g_testFolders.insert(QLatin1String(kind.file), folder);
}
}
