#pragma once

// Opening documents with the desktop's own applications (freedesktop associations).

#include <QString>
#include <QStringList>

#include <functional>

// True when the desktop has an application that opens files of this one's type, or of one of these
// MIME types (freedesktop associations: mimeapps.list and the types that desktop entries claim).
bool DesktopCanOpen(const QString& path);
bool DesktopHasApplicationFor(const QStringList& mimeTypes);

// Has the desktop open a document with its default viewer. No shell is involved. False when no
// application on the desktop opens documents of that type, or when the desktop did not open it;
// the log (pikuno.help) says which.
bool OpenDocument(const QString& path);

namespace TestHooks {
// The opener answers whether an application opened the document.
void CatchOpenedDocuments(std::function<bool(const QString&)> opener);
}
