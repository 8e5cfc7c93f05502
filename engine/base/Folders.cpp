/*
 * Joins and splits paths as plain text, and asks the file system about folders through POSIX calls
 * and std::filesystem. ListFolder opens a folder, sorts its entries into kinds through the two
 * KindOf overloads and keeps any errno in the listing, which NamesOf then filters and
 * UnreadableFolderText words. The questions answer with a bool or an empty optional, while the
 * calls that make or rename something raise IoError. The functions share no state; only a
 * ScratchFolder holds on to something, the path it removes at its end.
 */
#include "engine/base/Folders.h"

#include "engine/base/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string AsFolder(const std::string& path) { return path.empty() || path.back() == '/' ? path : path + "/"; }

namespace {

// The path without the '/' it ends in ("/" stays itself), and where its last name starts.
std::pair<std::string, std::string::size_type> LastSlash(const std::string& path)
{
    std::string trimmed = path;
    // Stops at one character so that "/" survives; "a/b//" becomes "a/b", with its last slash at
    // 1.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return { std::move(trimmed), slash };
}

} // namespace

std::string FolderName(const std::string& path)
{
    // "a/b/" gives "b", and "/" gives an empty name, since nothing follows its slash.
    const auto [trimmed, slash] = LastSlash(path);
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string ParentFolder(const std::string& path)
{
    // The slash is kept in the result: "a/b/" gives "a/", while "/a" and "/" both give "/".
    const auto [trimmed, slash] = LastSlash(path);
    return slash == std::string::npos ? "./" : trimmed.substr(0, slash + 1);
}

namespace {

EntryKind KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

EntryKind KindOf(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    // A link's own type does not say what it leads to, so it counts as not told, like an entry the
    // file system gives no type for. ListFolder can then look at both.
    case DT_LNK:
    case DT_UNKNOWN:
        return EntryKind::Unknown;
    default:
        return EntryKind::Other;
    }
}

} // namespace

FolderListing ListFolder(const std::string& folder, EntryKinds kinds)
{
    FolderListing listing;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        // Taken at once, before another call can change errno.
        listing.error = errno;
        return listing;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        EntryKind kind = KindOf(entry->d_type);
        if (kind == EntryKind::Unknown && kinds == EntryKinds::Looked) {
            // The name is looked up relative to the open folder, so no path has to be joined. The
            // flags 0 follow a link to its target; when that fails, as for a link to nothing, the
            // entry stays in the listing as Unknown.
            struct stat info { };
            if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0)
                kind = KindOf(info.st_mode);
        }
        listing.entries.push_back({ entry->d_name, kind });
    }
    ::closedir(dir);
    return listing;
}

std::vector<std::string> NamesOf(const FolderListing& listing, EntryKind kind)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing.entries) {
        if (entry.kind == kind)
            names.push_back(entry.name);
    }
    // readdir promises no order, so sorting makes the result the same from one listing to the
    // next.
    std::sort(names.begin(), names.end());
    return names;
}

std::string UnreadableFolderText(int error)
{
    switch (error) {
    case 0:
        return {};
    case ENOENT:
        return "フォルダーが見つかりません";
    case ENOTDIR:
        return "フォルダーではありません";
    default:
        return "開けません（" + IoErrorText(error) + "）";
    }
}

bool IsFolder(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat, so a link to nothing still counts as something. Another failure, such as a folder
// above that may not be searched, gives false, because it does not show that the place is empty.
bool NothingAt(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::optional<std::string> RealPath(const std::string& path)
{
    // With a null buffer realpath allocates the result itself, so it has to be freed here once
    // copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return std::nullopt;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

bool IsLink(const std::string& path)
{
    // "a/" names what the link a leads to: the link itself is "a".
    const std::string link = path.size() > 1 ? path.substr(0, path.find_last_not_of('/') + 1) : path;
    struct stat info { };
    // A path of several slashes alone, such as "//", is trimmed to nothing and is no link.
    return !link.empty() && ::lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool LiesWithin(const std::string& realPath, const std::string& realFolder)
{
    // Compared as folders: "/a/bc" does not lie within "/a/b", and everything lies within "/".
    return AsFolder(realPath).starts_with(AsFolder(realFolder));
}

void MakeFolder(const std::string& path)
{
    // EEXIST is let through because it says only that the name is taken, by a folder or by
    // something else. The stat below decides which, and accepts a link to a folder.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw IoError(errno);
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        throw IoError(errno);
    if (!S_ISDIR(info.st_mode))
        throw IoError(ENOTDIR);
}

void MakeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw IoError(error.value());
}

// A file already gone counts as removed, so a second call also gives true. unlink refuses a
// folder, which gives false.
bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

void RemoveEmptyFolder(const std::string& path) { ::rmdir(path.c_str()); }

std::optional<PathStamp> StampOf(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return PathStamp { static_cast<std::uint64_t>(info.st_size), std::int64_t { info.st_mtim.tv_sec },
        std::int64_t { info.st_mtim.tv_nsec } };
}

// Looks at both names with lstat, so links are compared and renamed as themselves. Device and
// inode together identify a file: the same pair at both names means `to` already leads to what is
// being renamed, and the rename goes ahead.
RenameOutcome RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    struct stat was { };
    if (::lstat(from.c_str(), &was) != 0) {
        if (errno == ENOENT)
            return RenameOutcome::NothingThere;
        throw IoError(errno);
    }
    struct stat there { };
    if (::lstat(to.c_str(), &there) == 0 && (there.st_dev != was.st_dev || there.st_ino != was.st_ino))
        return RenameOutcome::NameHeld;
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw IoError(errno);
    return RenameOutcome::Renamed;
}

std::string TemporaryFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        throw IoError(error.value());
    return folder.string();
}

ScratchFolder::ScratchFolder(const std::string& parent, const std::string& prefix)
{
    // mkdtemp needs the six X at the end and writes the chosen characters over them in place, so
    // the pattern is a string of its own and becomes the path afterwards.
    std::string pattern = InFolder(parent, prefix + "XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        throw IoError(errno);
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload reports a failed removal here instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
