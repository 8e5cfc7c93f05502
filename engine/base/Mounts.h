#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which file system holds a folder, from the kernel's table of mounts, and whether a class folder
// there is safe: some ways of reaching a school's share lose files.

struct Mount {
    std::string point; // where it is mounted
    std::string type; // as the table names it: "ext4", "cifs", "fuse.sshfs", "fuse.rclone" ...
};

// The mount that holds `path` in a table of the form of /proc/self/mounts (its names' spaces,
// tabs, newlines and backslashes written as \040, \011, \012 and \134): the one whose mount point
// is the longest leading part of the path, counted by whole names; of two at one point, the later,
// which hides the other. Nothing when no line of the table holds it.
std::optional<Mount> MountOf(std::string_view path, std::string_view table);

// A file system reached over a network or through FUSE, by its type in the table: the kernel's
// SMB and NFS clients, 9P, AFS, Ceph and the like, and every FUSE file system ("fuse",
// "fuseblk", "fuse.sshfs", "fuse.rclone" ...). There a folder's modification time may not change
// when a file comes or goes (rclone's never does), or change only when this machine's client looks
// again, so that it cannot tell that a folder holds the same files as before.
bool ReachedOverNetwork(std::string_view type);

// The mount table, /proc/self/mounts, as it is now; empty where it cannot be read.
std::string MountTable();

// Whether the folder is on such a file system, judged by the path as it is written, not followed
// through its links (which would ask the share). Nothing known of it: false.
bool OnNetworkMount(std::string_view folder, std::string_view table);

// A class folder on a mount known to lose files, and what the teacher should use instead.
struct LosingMount {
    Mount mount;
    std::string warning; // plain Japanese, for the windows to show
};

// The mount that holds the folder, when it is one that loses files: rclone's FUSE mount, which
// gives no hard links (EIO), never changes a folder's modification time, and shows another
// machine's new file only minutes later. The folder is judged as the system resolves it (links
// followed), or by the nearest folder above it that exists. Nothing for every other file system,
// and where the table cannot be read. `table` replaces /proc/self/mounts in tests.
std::optional<LosingMount> MountThatLosesFiles(
    const std::string& folder, std::optional<std::string_view> table = std::nullopt);
