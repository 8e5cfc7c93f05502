/*
 * Finds the mount a path lies on by matching text against a mount table, then judges it by its
 * type. MountOf takes the table line by line, reads fields with NextField, decodes them with
 * Unescaped and keeps the longest point that Holds accepts. OnNetworkMount passes the path as
 * given, while MountThatLosesFiles resolves it first.
 */
#include "engine/base/Mounts.h"

#include "engine/base/FileIo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace {

// A name of the table with \ooo escapes decoded.
std::string Unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto digit
            = [&field](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        // Three octal digits must follow, else the backslash is kept as it is. "\040" gives 0*64 +
        // 4*8 + 0 = 32, a space.
        if (field[i] == '\\' && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // The loop's own step passes the fourth character.
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The fields of a line, split at blanks.
std::string_view NextField(std::string_view& line)
{
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

// The point holds the path: it is the path, or a leading part of it that ends at a '/'.
bool Holds(std::string_view point, std::string_view path)
{
    // The root already ends in its '/', so the test below would look for a second one and refuse
    // "/home".
    if (point == "/")
        return path.starts_with('/');
    // "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab". Equal lengths are checked first,
    // so the index stays within the path.
    return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

// The path as the system resolves it; a part that does not exist yet is kept as written, below the
// nearest folder that does.
std::string Resolved(const std::string& path)
{
    std::string existing = path;
    std::string rest;
    while (!existing.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(existing.c_str(), nullptr), &std::free);
        if (real)
            return std::string(real.get()) + rest;
        const std::size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos || existing == "/")
            break;
        // Moves the last name from `existing` to `rest`: if only "/mnt" exists, "/mnt/new/x"
        // becomes "/mnt/new" and "/x", then "/mnt" and "/new/x".
        rest = existing.substr(slash) + rest;
        // Keeps the '/' of a name directly under the root, so that the root itself is tried next.
        existing.resize(slash == 0 ? 1 : slash);
    }
    return path;
}

} // namespace

std::optional<Mount> MountOf(std::string_view path, std::string_view table)
{
    std::optional<Mount> best;
    while (!table.empty()) {
        const std::size_t lf = table.find('\n');
        std::string_view line = table.substr(0, lf);
        table.remove_prefix(lf == std::string_view::npos ? table.size() : lf + 1);
        NextField(line); // the device
        const std::string point = Unescaped(NextField(line));
        const std::string type = Unescaped(NextField(line));
        // Lines with too few fields are skipped.
        if (point.empty() || type.empty() || !Holds(point, path))
            continue;
        // The >= lets a later line win over an earlier one at the same point.
        if (!best || point.size() >= best->point.size())
            best = Mount { point, type };
    }
    return best;
}

bool ReachedOverNetwork(std::string_view type)
{
    // The dot matters: "fusectl", the kernel's control file system for FUSE, is not matched.
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse."))
        return true;
    constexpr std::string_view kNetworkTypes[] = { "cifs", "smb3", "smbfs", "nfs", "nfs4", "9p", "afs", "ceph",
        "glusterfs", "lustre", "gpfs", "ncpfs", "coda", "virtiofs", "orangefs", "beegfs", "ocfs2", "gfs2" };
    return std::find(std::begin(kNetworkTypes), std::end(kNetworkTypes), type) != std::end(kNetworkTypes);
}

std::string MountTable()
{
    InputFile file("/proc/self/mounts", 16u << 20);
    try {
        if (file.GetState() == InputFile::State::Open)
            return file.ReadAll();
    } catch (const IoError&) {
    }
    // An empty table has no lines, so MountOf finds nothing in it.
    return {};
}

bool OnNetworkMount(std::string_view folder, std::string_view table)
{
    const auto mount = MountOf(folder, table);
    return mount && ReachedOverNetwork(mount->type);
}

std::optional<LosingMount> MountThatLosesFiles(const std::string& folder, std::optional<std::string_view> table)
{
    // Declared outside the block because `table` becomes a view of it and is still used below.
    std::string read;
    if (!table) {
        read = MountTable();
        table = read;
    }
    const auto mount = MountOf(Resolved(folder), *table);
    if (!mount || mount->type != "fuse.rclone")
        return std::nullopt;
    return LosingMount { *mount,
        "このフォルダーは rclone mount でつないだところにあります。rclone mount ではクラスのファイルが"
        "なくなったり、ほかのパソコンで書いた結果が何分も見えなかったりします。学校のサーバーには、"
        "Linux の SMB クライアント（mount -t cifs）、NFS か sshfs でつないでください。" };
}
