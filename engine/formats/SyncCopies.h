#pragma once

#include <optional>
#include <string_view>

// The names that sync services give files in a class folder that several machines sync: a conflict
// copy, made where two machines wrote a file of one name while they were apart, and the service's
// own temporary files.

// The mark a sync service puts before a file's extension in the name of a conflict copy, one or
// more of:
//   Syncthing            .sync-conflict-<yyyymmdd>-<hhmmss>-<device>
//   Nextcloud, ownCloud   (conflicted copy <date> <time>)   (a space before it)
//   Dropbox               (<name>'s conflicted copy <date>) (a space before it, a " (N)" may follow)
//   OneDrive             -<machine name>
// The mark of `name` when it is `stem` + a mark + `extension`; nothing otherwise (the name itself
// included, whose mark would be empty).
std::optional<std::string_view> ConflictMark(std::string_view name, std::string_view stem, std::string_view extension);

// Whether the text is one or more of the marks above, and nothing else.
bool IsConflictMark(std::string_view mark);

// A sync service's temporary file (Syncthing's .syncthing.*.tmp, a ~*.tmp, LibreOffice's and
// others' .~lock.*): never a file of the class.
bool IsSyncTemporary(std::string_view name);
