#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Folders as the engine sees them: paths joined, what a folder holds, whether a path is one, making
// one, renaming in one, a scratch folder. Files are read and written through FileIo.h; every other
// look at the file system goes through here, so that what a share does not tell is asked in one
// place, and a folder that cannot be read is worded in one way.

// A name in a folder, whatever the folder's path ends in: "a" and "a/" with "b" are both "a/b". An
// empty folder is the working folder: the name alone.
std::string InFolder(const std::string& folder, const std::string& name);
// A folder's path ending in '/', as the folders of the layout and the class folder are kept; empty
// stays empty (no folder).
std::string AsFolder(const std::string& path);
// The last name of a path, whether or not it ends in '/'.
std::string FolderName(const std::string& path);
// The folder that holds what is at the path, ending in '/': for a pupil's folder, the class folder;
// "./" for a name alone.
std::string ParentFolder(const std::string& path);

// What an entry of a folder is. A link counts as what it points at, once it is looked at.
enum class EntryKind : std::uint8_t {
    Folder,
    File, // a regular file
    Other, // a FIFO, a device, a socket
    Unknown, // not told by the listing, or not there to look at (a link to nothing)
};

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Unknown;
};

// How much a listing tells of its entries. Told: what the folder's listing says, which costs
// nothing more; a link, and every entry of a share that says nothing of its entries, is Unknown.
// Looked: those are looked at, their links followed.
enum class EntryKinds : std::uint8_t { Told, Looked };

// What a folder holds, hidden entries (a name starting with '.': a sync tool's, and the folder's own
// "." and "..") left out, in the order the file system gives.
struct FolderListing {
    int error = 0; // the errno when the folder cannot be listed (ENOENT: nothing there, ENOTDIR: no folder)
    std::vector<FolderEntry> entries;
};
// Never raises: whether a folder that cannot be listed is a failure is the caller's to say (the
// records of a pupil without a folder yet are no records; the folder a command names is an error).
FolderListing ListFolder(const std::string& folder, EntryKinds kinds);

// The names of the listing's entries of this kind, sorted by their bytes.
std::vector<std::string> NamesOf(const FolderListing& listing, EntryKind kind);

// Why a folder cannot be listed, in plain Japanese and in the words UnreadableText has for a file:
// "フォルダーが見つかりません", "フォルダーではありません", or "開けません（File access denied）".
std::string UnreadableFolderText(int error);

// True when the path is a folder, a link to one included.
bool IsFolder(const std::string& path);
// True when nothing at all is at the path, not even a link that points at nothing.
bool NothingAt(const std::string& path);

// The path with every link, "." and ".." resolved, as the system finds it, without a trailing '/';
// nothing when it is not there to be found.
std::optional<std::string> RealPath(const std::string& path);
// Whether the path is a symbolic link itself, not what it leads to, whether or not it ends in '/'.
bool IsLink(const std::string& path);
// Whether a real path (RealPath) is the real folder `realFolder` or lies anywhere under it.
bool LiesWithin(const std::string& realPath, const std::string& realFolder);

// Makes the folder unless it is there, its parent being there. Raises IoError when no folder is at
// the path afterwards (ENOTDIR when something else is).
void MakeFolder(const std::string& path);
// Makes the folder and every folder above it that is missing. Raises IoError as MakeFolder does.
void MakeFolders(const std::string& path);

// Removes what is at the path unless it is a folder (a link goes, not what it points at); true when
// nothing is there afterwards. Never raises.
bool RemoveFile(const std::string& path);
// Removes the folder when it holds nothing; never raises.
void RemoveEmptyFolder(const std::string& path);

// The size and the modification time of what is at the path (a link followed), or nothing when it
// cannot be looked at. A file that changes is told by either.
struct PathStamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0; // since the epoch
    std::int64_t nanoseconds = 0; // within the second
    std::int64_t Nanoseconds() const { return seconds * 1'000'000'000 + nanoseconds; }
    bool operator==(const PathStamp&) const = default;
};
std::optional<PathStamp> StampOf(const std::string& path);

// Gives what is at `from` the name `to` in the same folder, never over something else: a share that
// does not tell case apart finds `from` itself at `to` when the names differ in case only, and that
// is no clash. Raises IoError when the file system refuses.
enum class RenameOutcome : std::uint8_t { Renamed, NothingThere, NameHeld };
RenameOutcome RenameWithoutReplacing(const std::string& from, const std::string& to);

// The system's temporary folder: TMPDIR (or TMP, TEMP, TEMPDIR) when set, else /tmp. Raises
// IoError when it is not a folder, so that nothing is made at the root in its place.
std::string TemporaryFolder();

// A new folder of its own in `parent`, named `prefix` and six random characters, removed with
// everything in it when it goes. Raises IoError when it cannot be made.
class ScratchFolder {
public:
    ScratchFolder(const std::string& parent, const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, without a trailing '/'.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
