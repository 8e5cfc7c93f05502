/*
 * Hands a document to the desktop after finding an installed application for its MIME type, so
 * that a file nothing opens comes back as false with a line in the log. The search takes the
 * associations in mimeapps.list first, then the types that installed desktop entries claim. An
 * opener set by a test stands in for both the search and the desktop. Nothing is cached: each
 * check reads the association files and desktop entries afresh.
 */
#include "ui/platform/DesktopOpen.h"

#include "ui/platform/Logging.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace {

std::function<bool(const QString&)> g_documentOpener;

// The types the desktop may know a file by: its MIME type and that type's aliases.
QStringList TypesOf(const QString& path)
{
    // A folder gets a type too, inode/directory, which is how ShowSaved can pass one through
    // OpenDocument.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QStringList types = mime.aliases();
    types.prepend(mime.name());
    return types;
}

// The desktop file ids that mimeapps.list files name for a type in one of their groups.
QStringList AssociatedApplications(const QString& type, const QString& group)
{
    // Ids from several folders are simply appended, duplicates included; the caller needs just one
    // that is installed. `group` comes without its brackets.
    QStringList ids;
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        QFile file(folder + QStringLiteral("/mimeapps.list"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inGroup = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // A group lasts until the next line that starts with a bracket. Within it,
            // "application/pdf=a.desktop;b.desktop;" adds a.desktop and b.desktop for
            // application/pdf.
            if (line.startsWith(u'['))
                inGroup = line == u'[' + group + u']';
            else if (inGroup && line.section(u'=', 0, 0).trimmed() == type)
                ids += line.section(u'=', 1).split(u';', Qt::SkipEmptyParts);
        }
    }
    return ids;
}

} // namespace

bool DesktopCanOpen(const QString& path) { return DesktopHasApplicationFor(TypesOf(path)); }

bool DesktopHasApplicationFor(const QStringList& types)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& type : types) {
        QStringList ids = AssociatedApplications(type, QStringLiteral("Default Applications"));
        ids += AssociatedApplications(type, QStringLiteral("Added Associations"));
        for (const QString& id : ids) {
            // An association can outlast its application, so an id counts only when its desktop
            // entry is found.
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty())
                return true;
        }
    }
    // An application that says in its desktop entry which types it opens.
    for (const QString& folder : folders) {
        QDirIterator it(folder, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!file.atEnd()) {
                const QByteArray line = file.readLine().trimmed();
                if (!line.startsWith("MimeType="))
                    continue;
                // 9 is the length of "MimeType="; the semicolon that ends the list leaves no empty
                // type behind.
                const QStringList claimed = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
                for (const QString& type : types) {
                    if (claimed.contains(type))
                        return true;
                }
            }
        }
    }
    return false;
}

bool OpenDocument(const QString& path)
{
    // Asked before the type is looked up, so a test needs no application installed.
    if (g_documentOpener)
        return g_documentOpener(path);
    const QStringList types = TypesOf(path);
    if (!DesktopHasApplicationFor(types)) {
        qCInfo(lcHelp).noquote() << "no application on the desktop opens" << path << "as any of" << types.join(u' ');
        return false;
    }
    // fromLocalFile keeps characters such as # and ? part of the path, where a parsed URL would
    // cut it there.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qCInfo(lcHelp).noquote() << "the desktop did not open" << path;
        return false;
    }
    return true;
}

namespace TestHooks {
void CatchOpenedDocuments(std::function<bool(const QString&)> opener) { g_documentOpener = std::move(opener); }
}
