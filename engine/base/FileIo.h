#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A file error, with the text that the error report shows.
class IoError : public std::runtime_error {
public:
    explicit IoError(int error);
    // With a text of its own, such as that of a file another machine held open.
    IoError(int error, const std::string& text);
    int Errno() const { return m_errno; }

private:
    int m_errno;
};

// The text for an errno value: "Invalid filename", "File access denied", "Too many open files" or
// "I/O error N".
std::string IoErrorText(int error);

// A file opened for reading only when it is a regular file of at most a given size (a symbolic link
// is followed). Opening never blocks, whatever sits at the path: a FIFO, a device or a folder is
// refused after a look at the open descriptor, as is a larger file, so that reading it cannot hang
// or exhaust the program. Never raises when opening.
class InputFile {
public:
    enum class State {
        Open,
        Missing, // nothing at the path
        Refused, // something that is not read: not a regular file, too large, or an error
    };

    InputFile(const std::string& path, std::uint64_t maxBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Why a file is not read: refused when it was opened, or a Read that failed since.
    enum class Refusal { None, Folder, NotRegular, TooLarge, OpenFailed, ReadFailed };

    State GetState() const { return m_state; }
    Refusal Why() const { return m_refusal; }
    int Error() const { return m_error; } // the errno of a failed open (ENOENT when missing) or read
    // The size when the file was opened; ReadAt never goes past it, even when the file grows.
    std::uint64_t Size() const { return m_size; }
    // Up to `size` bytes from `offset`, fewer only at the end. Raises IoError.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // The next bytes after those Read gave before, to the file's end as it is now: a file that the
    // kernel sizes 0 (as in /proc) is read to its end all the same. 0 at the end. Raises IoError,
    // and the file is then ReadFailed.
    std::size_t Read(char* buffer, std::size_t size);
    // The whole of a small file as it was sized when opened, and one byte more when it has grown
    // since (a file the kernel sizes 0, as in /proc, counts as grown), so that the caller can tell.
    // Raises IoError as Read does.
    std::string ReadAll();

private:
    int m_fd = -1;
    State m_state = State::Missing;
    Refusal m_refusal = Refusal::OpenFailed;
    int m_error = ENOENT;
    std::uint64_t m_size = 0;
    std::uint64_t m_maxBytes = 0;
};

// Why a file cannot be read, in plain Japanese, from what InputFile says of it: every window and
// command that reads a file the user names words it so.
std::string UnreadableText(const InputFile& file);

// A file written front to back through a buffer, over a descriptor that ReplaceFile or CreateNewFile
// opens. Every write and the close are checked and raise IoError, so a full disk shows at the
// latest when the file is closed.
class OutputFile {
public:
    // Takes over a descriptor open for writing.
    explicit OutputFile(int fd, std::size_t bufferSize = 4096);
    ~OutputFile(); // closes without raising when Close() was not reached
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes);
    // Appends every byte written from now on to `copy` as well (nullptr: no more).
    void CopyTo(std::string* copy) { m_copy = copy; }
    // Flushes the buffer and has the system write the file through to the disk.
    void Sync();
    void Close();

private:
    void Flush();
    void WriteAll(const char* bytes, std::size_t size);

    int m_fd = -1;
    // Not a vector: its bytes are always written before they are read, so zeroing them is waste.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_used = 0;
    std::string* m_copy = nullptr;
};

// The path with every symbolic link on its last part followed: the file a write through the path
// reaches. A link that points at nothing gives the path it points at. Raises IoError (ELOOP when
// the links go round).
std::string ResolveLinks(const std::string& path);

// Replaces the file at `path` (through its links: a link stays a link) with what `write` writes,
// whole and atomically: the bytes go to an unnamed temporary file in the target's folder, which is
// synced and given a name only just before it is renamed over the target. The target keeps its
// permissions (0644 for a new file). A file that the user may not write is not replaced, though
// the folder would allow it. Raises IoError; the target then holds its old bytes, and nothing is
// left behind. A save killed part-way may leave a named temporary file for an instant; the next
// write in that folder removes it.
//
// A file server refuses the rename while another machine has the target open (Samba: EBUSY, or
// EEXIST, EACCES or EIO through a FUSE client): the rename is tried again for kHeldRetryMs on the
// platform's clock, and then the IoError says that another machine holds the file.
//
// Saves run one at a time in a process: the temporary file's name holds the process id.
inline constexpr std::int32_t kHeldRetryMs = 2000;
void ReplaceFile(const std::string& path, const std::function<void(OutputFile&)>& write);

// Creates a new file at the path with what `write` writes, whole or not at all: the bytes go to a
// temporary file in the folder, which is synced and then given the name only where nothing holds
// it, so that no other file is ever replaced (IoError EEXIST, whatever error a share gives for a
// name that is held) and a write that fails leaves no file, not even an empty one. Mode 0644 less
// the umask. Raises IoError.
//
// The file is reported written only once it has been read back by its name and found whole and
// its own: a share whose exclusive create is not exclusive on the server, or another program that
// wrote over the name meanwhile, makes it EEXIST (CreateUnique takes the next name). What is at
// the name then is left as it is: it is another machine's.
//
// The temporary file has no name (O_TMPFILE) where the file system allows it. Where it does not,
// or has no hard links (network shares), it is named <name>.tmp<machine>-<pid>-N and placed with
// link() or a rename that replaces nothing. Where neither is to be had (smbnetfs says EPERM and
// EINVAL, rclone EIO), the name is first claimed by making the folder .<name>.claim, which every
// file server makes exclusively, then renamed into place when nothing holds it; the claim goes
// once the file is read back. Only where no claim can be made either, the bytes are copied into a
// file created exclusively under the name, removed again when the copy fails. A create killed
// part-way may leave the named temporary file (removed by the next write in the folder) or its
// claim (which holds that one name until it is ten minutes old); only the copy, killed while it
// copies, can leave part of the file under the name.
void CreateNewFile(const std::string& path, const std::function<void(OutputFile&)>& write);

// The names a new file takes in turn where an earlier one is held: stem + extension, then
// stem_2 + extension, stem_3 + extension ... up to kLastNumbered.
inline constexpr std::int32_t kLastNumbered = 999'999;
std::string NumberedName(std::string_view stem, std::int32_t number, std::string_view extension);
// The number of a name of the series (1 for stem + extension); nothing for any other name.
std::optional<std::int32_t> NumberOfName(std::string_view name, std::string_view stem, std::string_view extension);

// Creates a new file as CreateNewFile does, under the first name of the series of `stem` (a path
// without its extension) that nothing holds when the file is placed, and returns its path. The
// bytes are written once, whatever the number of names tried. Raises IoError (EEXIST when every
// name of the series is held).
std::string CreateUnique(
    const std::string& stem, const std::string& extension, const std::function<void(OutputFile&)>& write);

// The first name of the series of `stem` that nothing holds now, as a path: a name to propose,
// which a create may still find taken.
std::string FreeName(const std::string& stem, const std::string& extension);

// The start of the name of a named temporary file for `name`: <name>.tmp<machine>-, then the process
// id. The machine's name keeps one machine from taking another's temporary file on a share for a
// leftover of its own: every write in a folder removes this machine's temporary files there whose
// process has gone, whatever file they were for, and claims ten minutes old.
std::string TemporaryPrefix(const std::string& name);

// A lock on a file of this machine (flock), held while it lives: another holder, in this process or
// in another, is refused, not waited for. A file that is not there is not held.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// For tests only: ReplaceFile and the new-file functions alike.
struct ReplaceFileTestHooks {
    // Called with the name of each step as the write reaches it: "created", "written", "synced",
    // for a new file "claimed" where it claims the name and "placing" just before it gives the file
    // the name under a claim or copies it there, "linked" (placed under its name), then for
    // ReplaceFile "renamed", for a new file "checked" (read back as its own); and "done". A test
    // may kill the process there, or play another machine.
    void (*step)(const char* name) = nullptr;
    // Name the temporary file from its creation, as where the file system has no O_TMPFILE.
    bool namedTemporary = false;
    // With a named temporary file, behave as a file system without hard links (link() says
    // linkError: EPERM as smbnetfs says, EIO as rclone does), and without a rename that replaces
    // nothing (EINVAL from renameat2()).
    bool noHardLinks = false;
    bool noExclusiveRename = false;
    // Say EPERM where a name is held, as a share that speaks SFTP does (it has no word for it).
    bool heldNameNotPermitted = false;
    int linkError = EPERM;
    // A share that makes no folder (mkdir() says EPERM), so that no name can be claimed.
    bool noFolders = false;
    // A share whose exclusive create opens a file that is there, as smbnetfs does when another
    // machine made it a moment before.
    bool createNotExclusive = false;
    // Another machine holds the target of ReplaceFile open until the platform's clock reads this:
    // the rename says heldError until then.
    std::int32_t heldForMs = 0;
    int heldError = EBUSY;
    // Placing a new file says EIO until the platform's clock reads this, as smbnetfs does for a
    // name another machine has just removed or renamed.
    std::int32_t busyForMs = 0;
};
extern ReplaceFileTestHooks replaceFileTestHooks;
