#include "engine/base/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Platform.h"

ReplaceFileTestHooks replaceFileTestHooks;

FileLock::FileLock(const std::string& path)
    : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
{
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string IoErrorText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "Invalid filename";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    default:
        return "I/O error " + std::to_string(error);
    }
}

IoError::IoError(int error)
    : std::runtime_error(IoErrorText(error))
    , m_errno(error)
{
}

IoError::IoError(int error, const std::string& text)
    : std::runtime_error(text)
    , m_errno(error)
{
}

namespace {

// The fuzz build leaves syncing out: it writes thousands of files a second to a memory file system.
int SyncDescriptor(int fd)
{
#ifdef PIKUNO_NO_FSYNC
    (void)fd;
    return 0;
#else
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file that cannot sync (such as /dev/full)
        return errno;
    return 0;
#endif
}

} // namespace

InputFile::InputFile(const std::string& path, std::uint64_t maxBytes)
    : m_maxBytes(maxBytes)
{
    // Opening without waiting for a writer or taking a terminal; what the path holds is judged
    // from the open descriptor, so that it cannot change between the look and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        m_state = errno == ENOENT ? State::Missing : State::Refused;
        return;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        m_error = errno;
        ::close(fd);
        m_state = State::Refused;
        return;
    }
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        m_refusal = S_ISDIR(info.st_mode) ? Refusal::Folder
            : S_ISREG(info.st_mode)       ? Refusal::TooLarge
                                          : Refusal::NotRegular;
        m_error = 0;
        ::close(fd);
        m_state = State::Refused;
        return;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
    m_state = State::Open;
    m_refusal = Refusal::None;
    m_error = 0;
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const
{
    if (offset >= m_size)
        return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_size - offset));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errno);
        }
        if (n == 0)
            break; // the file shrank since it was opened
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t InputFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            m_refusal = Refusal::ReadFailed;
            m_error = errno;
            throw IoError(errno);
        }
    }
}

std::string InputFile::ReadAll()
{
    // One byte more than the size it may have: a file that grew past it shows as too long.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(m_maxBytes, m_size) + 1), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = Read(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

std::string UnreadableText(const InputFile& file)
{
    switch (file.Why()) {
    case InputFile::Refusal::None:
        break;
    case InputFile::Refusal::Folder:
        return "ファイルではなくフォルダーです";
    case InputFile::Refusal::NotRegular:
        return "ふつうのファイルではありません";
    case InputFile::Refusal::TooLarge:
        return "ファイルが大きすぎます";
    case InputFile::Refusal::OpenFailed:
        if (file.Error() == ENOENT)
            return "ファイルが見つかりません";
        return "開けません（" + IoErrorText(file.Error()) + "）";
    case InputFile::Refusal::ReadFailed:
        return "読み込みの途中で失敗しました（" + IoErrorText(file.Error()) + "）";
    }
    return {};
}

OutputFile::OutputFile(int fd, std::size_t bufferSize)
    : m_fd(fd)
    , m_buffer(new char[bufferSize == 0 ? 1 : bufferSize])
    , m_size(bufferSize == 0 ? 1 : bufferSize)
{
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::Write(std::string_view bytes)
{
    if (bytes.size() >= m_size) { // a piece as large as the buffer goes straight through
        if (m_copy != nullptr)
            m_copy->append(bytes);
        Flush();
        WriteAll(bytes.data(), bytes.size());
        return;
    }
    if (m_copy != nullptr)
        m_copy->append(bytes);
    if (m_used + bytes.size() > m_size)
        Flush();
    std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
}

void OutputFile::WriteAll(const char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void OutputFile::Flush()
{
    const std::size_t used = m_used;
    m_used = 0; // what could not be written is dropped; the file is not written again
    WriteAll(m_buffer.get(), used);
}

void OutputFile::Sync()
{
    Flush();
    if (const int error = SyncDescriptor(m_fd))
        throw IoError(error);
}

void OutputFile::Close()
{
    int error = 0;
    try {
        Flush();
    } catch (const IoError& e) {
        error = e.Errno();
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw IoError(error);
}

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat info { };
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return current;
            throw IoError(errno);
        }
        if (!S_ISLNK(info.st_mode))
            return current;
        if (hops == 40) // the kernel's own limit
            throw IoError(ELOOP);
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0)
                throw IoError(errno);
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (!target.empty() && target.front() == '/')
            current = target;
        else
            current = current.substr(0, current.rfind('/') + 1) + target; // relative to the link's folder
    }
}

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // Takes another descriptor in place of this one.
    void Reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The names this process's writes use now, which no other write of it may take for leftovers:
// writes may run on several threads, in one folder.
class NamesInUse {
public:
    void Add(const std::string& name)
    {
        const std::lock_guard lock(m_mutex);
        m_names.insert(name);
    }
    void Remove(const std::string& name)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_names.find(name); found != m_names.end())
            m_names.erase(found);
    }
    bool Has(const std::string& name)
    {
        const std::lock_guard lock(m_mutex);
        return m_names.contains(name);
    }

private:
    std::mutex m_mutex;
    std::multiset<std::string> m_names;
};
NamesInUse g_inUse;

// A name in a folder that is removed again unless it is kept.
class TemporaryName {
public:
    TemporaryName(const Descriptor& folder, std::string name)
        : m_folder(&folder)
        , m_name(std::move(name))
    {
        g_inUse.Add(m_name);
    }
    TemporaryName(TemporaryName&& other) noexcept
        : m_folder(other.m_folder)
        , m_name(std::move(other.m_name))
    {
        other.m_name.clear();
    }
    ~TemporaryName()
    {
        if (!m_name.empty()) {
            ::unlinkat(m_folder->Get(), m_name.c_str(), 0);
            g_inUse.Remove(m_name);
        }
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    TemporaryName& operator=(TemporaryName&&) = delete;
    const std::string& Name() const { return m_name; }
    void Keep()
    {
        g_inUse.Remove(m_name);
        m_name.clear();
    }

private:
    const Descriptor* m_folder; // which a share's folder may be opened again under
    std::string m_name;
};

void Step(const char* name)
{
    if (replaceFileTestHooks.step != nullptr)
        replaceFileTestHooks.step(name);
}

// This machine's name as it may stand in a file name.
std::string HostTag()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "host";
    std::string tag;
    for (const char* c = host; *c != '\0' && tag.size() < 64; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.'
            || *c == '_';
        tag += plain ? *c : '_';
    }
    return tag;
}

// The marker of this machine's temporary files, between the name they are for and the process id.
std::string TemporaryMarker() { return ".tmp" + HostTag() + "-"; }

// The process id in a name of the form <name><marker><pid> or <name><marker><pid>-<anything>, or 0.
pid_t LeftoverPid(std::string_view entry, const std::string& marker)
{
    const std::size_t at = entry.rfind(marker);
    if (at == std::string_view::npos)
        return 0;
    std::string_view rest = entry.substr(at + marker.size());
    long long pid = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && pid <= 0x7FFFFFFF)
        pid = pid * 10 + (rest[digits++] - '0');
    if (digits == 0 || pid > 0x7FFFFFFF || (digits < rest.size() && rest[digits] != '-'))
        return 0;
    return static_cast<pid_t>(pid);
}

// A claim on a new file's name, made where the file system has no exclusive way to give a file a
// name: a folder, which every file server makes exclusively.
std::string ClaimName(const std::string& name) { return "." + name + ".claim"; }
bool IsClaim(std::string_view entry) { return entry.size() > 7 && entry.front() == '.' && entry.ends_with(".claim"); }
// Older than this, a claim's write is long over: it was killed, or its machine lost the share.
constexpr std::time_t kStaleClaimSeconds = 600;

// Removes this machine's temporary files (named <name><marker><pid> ...) of writes that were killed
// before they could: those whose process no longer runs, and any that carry this process's id
// (`self`) that none of its writes uses now (the id belonged to a process that is gone); and
// claims left as long ago as kStaleClaimSeconds. Looking is a courtesy: a folder that cannot be
// listed does not stop the write.
void RemoveLeftovers(int folder, pid_t self)
{
    const std::string marker = TemporaryMarker();
    const std::time_t now = ::time(nullptr);
    alignas(dirent64) char entries[4096]; // read in turns: no listing to allocate
    ssize_t size;
    while ((size = ::getdents64(folder, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < size; at += reinterpret_cast<const dirent64*>(entries + at)->d_reclen) {
            const char* name = reinterpret_cast<const dirent64*>(entries + at)->d_name;
            struct stat info { };
            if (IsClaim(name)) {
                if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)
                    && now - info.st_mtime >= kStaleClaimSeconds)
                    ::unlinkat(folder, name, AT_REMOVEDIR); // only when empty: nothing else is lost
                continue;
            }
            const pid_t pid = LeftoverPid(name, marker);
            if (pid <= 0)
                continue;
            const bool gone = pid == self ? !g_inUse.Has(name) : ::kill(pid, 0) != 0 && errno == ESRCH;
            if (gone && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
                ::unlinkat(folder, name, 0);
        }
    }
}

// A path as its folder ("" for the working folder) and the name in it.
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts Split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return { "", path };
    return { path.substr(0, slash + 1), path.substr(slash + 1) };
}

int OpenFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(errno);
    return fd;
}

// The errno of an exclusive create or link that failed; a test may have it say EPERM for a held name.
int ExclusiveError() { return errno == EEXIST && replaceFileTestHooks.heldNameNotPermitted ? EPERM : errno; }

// An exclusive create or link's error as it must be read: EEXIST whenever the name is held after
// all. A share that speaks SFTP has no word for a held name, and sshfs says EPERM where another
// machine took it a moment before; read as "no hard links" or as a refusal, that would turn a run's
// results file to the last resort or fail it.
int HeldOr(int error, int folder, const std::string& name)
{
    struct stat info { };
    if (error != 0 && error != EEXIST && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return error;
}

// A file to write before it takes its place: unnamed where the file system allows, else named
// `prefix` + pid + "-N" and removed again unless kept.
struct Temporary {
    int fd = -1;
    std::optional<TemporaryName> named;
};

Temporary MakeTemporary(const Descriptor& folderDescriptor, const std::string& prefix, mode_t mode)
{
    const int folder = folderDescriptor.Get();
    Temporary temporary;
    // An unnamed file vanishes with the process however it ends.
    if (!replaceFileTestHooks.namedTemporary) {
        temporary.fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (temporary.fd >= 0)
            return temporary;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw IoError(errno);
    }
    static std::atomic<int> counter = 0;
    for (;;) {
        std::string name = prefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        temporary.fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (temporary.fd >= 0) {
            temporary.named.emplace(folderDescriptor, std::move(name));
            return temporary;
        }
        const int error = HeldOr(ExclusiveError(), folder, name);
        if (error != EEXIST) // else a leftover of a process with this id (here or on another machine)
            throw IoError(error);
    }
}

// Gives an unnamed file a name in the folder: 0, or the errno (EEXIST when the name is held).
int LinkDescriptor(int fd, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return ExclusiveError();
    // Without /proc, linking the descriptor itself needs a privilege that root has.
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == EEXIST ? ExclusiveError() : ENOENT;
}

// What a file server says of a rename while another machine has the file open: Samba refuses with
// a sharing violation, which reaches a program as EBUSY, EACCES or, through a FUSE client, EEXIST
// or EIO.
bool HeldByAnother(int error) { return error == EBUSY || error == EEXIST || error == EACCES || error == EIO; }
constexpr std::int32_t kHeldPauseMs = 100;

// One rename, as the test hooks may have it: 0 or the errno.
int RenameOnce(int folder, const std::string& from, const std::string& to, bool target)
{
    const auto& hooks = replaceFileTestHooks;
    if (target && hooks.heldForMs > 0 && System().MonotonicMs() < hooks.heldForMs)
        return hooks.heldError;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

// A folder's descriptor, which can be opened again by its path.
class FolderDescriptor : public Descriptor {
public:
    explicit FolderDescriptor(std::string path)
        : Descriptor(OpenFolder(path))
        , m_path(std::move(path))
    {
    }
    void Reopen()
    {
        const int fd = ::open(m_path.empty() ? "." : m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            Reset(fd);
    }

private:
    std::string m_path;
};

// Runs `attempt` (0 or an errno) again while it says EIO, for up to kBusyRetryMs, the folder
// opened again each time. Samba holds a name that another machine removes or renames that moment
// as neither there nor gone (delete pending), and smbnetfs says EIO for it, and then keeps saying
// so of that name for 3 s (its cache of failures, on by default), the folder of the name included.
constexpr std::int32_t kBusyRetryMs = 5000;
template <typename Attempt> int WhileBusy(const Attempt& attempt, FolderDescriptor* folder)
{
    constexpr std::int32_t kBusyPauseMs = 50;
    const std::int32_t started = System().MonotonicMs();
    for (;;) {
        const int error = attempt();
        if (error != EIO || MsSince(started) >= kBusyRetryMs)
            return error;
        System().SleepMs(kBusyPauseMs);
        if (folder != nullptr)
            folder->Reopen();
    }
}

// Renames, and where the file is held open elsewhere tries again for kHeldRetryMs: 0 or the errno.
// `target`: the name renamed over is the file held (else the temporary, held a moment by the share's
// own client after it was closed).
int RenameWhileHeld(FolderDescriptor& folder, const std::string& from, const std::string& to, bool target)
{
    const std::int32_t started = System().MonotonicMs();
    for (;;) {
        const int error = RenameOnce(folder.Get(), from, to, target);
        if (error == 0 || !HeldByAnother(error) || MsSince(started) >= kHeldRetryMs)
            return error;
        System().SleepMs(kHeldPauseMs);
        if (error == EIO)
            folder.Reopen(); // see WhileBusy
    }
}

IoError HeldError(int error)
{
    if (!HeldByAnother(error))
        return IoError(error);
    return IoError(error, "ほかのパソコンが開いたままです（" + IoErrorText(error) + "）");
}

} // namespace

std::string TemporaryPrefix(const std::string& name) { return name + TemporaryMarker(); }

void ReplaceFile(const std::string& path, const std::function<void(OutputFile&)>& write)
{
    const PathParts target = Split(ResolveLinks(path));
    FolderDescriptor folder(target.folder);

    // Renaming needs only the folder's permission; a file that is read-only for this user must
    // stay as it is all the same.
    mode_t mode = 0644;
    struct stat old { };
    if (::fstatat(folder.Get(), target.name.c_str(), &old, 0) == 0) {
        mode = old.st_mode & 07777;
        if (::faccessat(folder.Get(), target.name.c_str(), W_OK, AT_EACCESS) != 0)
            throw IoError(errno);
    } else if (errno != ENOENT) {
        throw IoError(errno);
    }

    const std::string prefix = TemporaryPrefix(target.name);
    const pid_t self = ::getpid();
    RemoveLeftovers(folder.Get(), self);

    // Only the moment between linking and renaming can leave an unnamed file's name behind.
    Temporary temporary = MakeTemporary(folder, prefix, 0600);
    OutputFile file(temporary.fd);
    Step("created");

    write(file);
    Step("written");
    if (::fchmod(temporary.fd, mode) != 0)
        throw IoError(errno);
    file.Sync();
    Step("synced");

    if (!temporary.named) {
        const std::string name = prefix + std::to_string(self);
        if (const int error = LinkDescriptor(temporary.fd, folder.Get(), name))
            throw IoError(error);
        temporary.named.emplace(folder, name);
    }
    Step("linked");
    file.Close();

    if (const int error = RenameWhileHeld(folder, temporary.named->Name(), target.name, true))
        throw HeldError(error);
    temporary.named->Keep();
    Step("renamed");
    if (const int error = SyncDescriptor(folder.Get()))
        throw IoError(error);
    Step("done");
}

namespace {

// A new file, written whole and synced before it has its name, then placed under a name that
// nothing holds and read back there. Whatever is not placed is removed when it goes.
class NewFile {
public:
    NewFile(const std::string& folder, const std::string& firstName, const std::function<void(OutputFile&)>& write)
        : m_folderPath(folder)
        , m_folder(folder)
        , m_prefix(TemporaryPrefix(firstName))
    {
        RemoveLeftovers(m_folder.Get(), ::getpid());
        Prepare(write, &m_bytes);
    }

    // False when something holds the name, or when what it holds once placed is not this file.
    // Raises IoError.
    bool PlaceAs(const std::string& name)
    {
        if (!m_temporary)
            Prepare([this](OutputFile& file) { file.Write(m_bytes); }, nullptr);
        const int error = WhileBusy([&] { return Place(name); }, &m_folder);
        if (error == EEXIST)
            return false;
        if (error != 0)
            throw IoError(error);
        Step("linked");
        {
            TemporaryName placed(m_folder, name); // until the file is known to be whole
            if (m_file) {
                m_file->Close();
                m_file.reset();
            }
            if (const int syncError = WhileBusy([this] { return SyncDescriptor(m_folder.Get()); }, &m_folder))
                throw IoError(syncError);
            placed.Keep();
        }
        // From here on, what the name holds may be another machine's, and stays.
        bool own = false;
        if (const int error = WhileBusy([&] { return ReadsBackAsOwn(name, own); }, nullptr))
            throw IoError(error);
        m_temporary.reset(); // a new temporary file for the next name, where there is one
        if (!own) {
            ReleaseClaim();
            return false;
        }
        Step("checked");
        ReleaseClaim();
        Step("done");
        return true;
    }

private:
    enum class Way { Link, Rename, Claim, Copy };

    // A temporary file with the bytes, synced. A named one is closed at once: a share's client may
    // not rename or link a file that is open.
    void Prepare(const std::function<void(OutputFile&)>& write, std::string* copy)
    {
        m_file.reset();
        m_temporary.reset();
        m_temporary.emplace(MakeTemporary(m_folder, m_prefix, 0644));
        m_file = std::make_unique<OutputFile>(m_temporary->fd);
        Step("created");
        m_file->CopyTo(copy);
        write(*m_file);
        m_file->CopyTo(nullptr);
        Step("written");
        m_file->Sync();
        Step("synced");
        if (m_temporary->named) {
            m_file->Close();
            m_file.reset();
        }
    }

    // 0 once the file holds the name, or the errno (EEXIST when the name is held).
    int Place(const std::string& name)
    {
        const int folder = m_folder.Get();
        const auto& hooks = replaceFileTestHooks;
        if (hooks.busyForMs > 0 && System().MonotonicMs() < hooks.busyForMs)
            return EIO;
        if (!m_temporary->named)
            return HeldOr(LinkDescriptor(m_temporary->fd, folder, name), folder, name);
        const std::string from = m_temporary->named->Name();
        if (m_way == Way::Link) {
            if (!hooks.noHardLinks && ::linkat(folder, from.c_str(), folder, name.c_str(), 0) == 0)
                return 0;
            const int error = HeldOr(hooks.noHardLinks ? hooks.linkError : ExclusiveError(), folder, name);
            // No hard links: rclone says EIO.
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EIO)
                return error;
            m_way = Way::Rename;
        }
        if (m_way == Way::Rename) {
            if (!hooks.noExclusiveRename
                && ::renameat2(folder, from.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
                m_temporary->named->Keep();
                return 0;
            }
            const int error = HeldOr(hooks.noExclusiveRename ? EINVAL : ExclusiveError(), folder, name);
            if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
                return error;
            m_way = Way::Claim; // nor a rename that replaces nothing
        }
        if (m_way == Way::Claim) {
            const int claimed = Claim(name);
            if (claimed != EPERM && claimed != EOPNOTSUPP && claimed != ENOSYS && claimed != ENAMETOOLONG)
                return claimed;
            m_way = Way::Copy; // nor a folder to claim the name with
        }
        return Copy(name);
    }

    // Claims the name and renames the file to it when nothing holds it: 0, or the errno (EEXIST when
    // the name or its claim is held).
    int Claim(const std::string& name)
    {
        const int folder = m_folder.Get();
        const std::string claim = ClaimName(name);
        if (replaceFileTestHooks.noFolders)
            return EPERM;
        if (::mkdirat(folder, claim.c_str(), 0700) != 0)
            return HeldOr(errno, folder, claim); // claimed by another write, now or long ago
        m_claim = claim;
        Step("claimed");
        // Whoever gives the file this name holds the claim first: what is not there now stays away.
        struct stat info { };
        const int looked = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : errno;
        if (looked != ENOENT) {
            ReleaseClaim();
            return looked;
        }
        Step("placing");
        if (const int error = RenameWhileHeld(m_folder, m_temporary->named->Name(), name, false)) {
            ReleaseClaim();
            return error;
        }
        m_temporary->named->Keep();
        return 0;
    }

    // The last resort: the bytes copied into a file created exclusively under the name.
    int Copy(const std::string& name)
    {
        Step("placing");
        const int exclusive = replaceFileTestHooks.createNotExclusive ? O_TRUNC : O_EXCL;
        const int fd = ::openat(m_folder.Get(), name.c_str(), O_WRONLY | O_CREAT | exclusive | O_CLOEXEC, 0644);
        if (fd < 0)
            return HeldOr(ExclusiveError(), m_folder.Get(), name);
        TemporaryName placed(m_folder, name);
        OutputFile copy(fd);
        copy.Write(m_bytes);
        copy.Sync();
        copy.Close();
        placed.Keep();
        return 0;
    }

    // The name holds this file, byte for byte, when read back by its name (not through the
    // descriptor written: a share's client may keep what it wrote).
    // 0 with `own` set, or the errno of a read that failed.
    int ReadsBackAsOwn(const std::string& name, bool& own) const
    {
        own = false;
        InputFile file(m_folderPath + name, m_bytes.size());
        if (file.GetState() == InputFile::State::Open) {
            try {
                own = file.ReadAll() == m_bytes;
            } catch (const IoError& e) {
                return e.Errno();
            }
            return 0;
        }
        if (file.GetState() == InputFile::State::Missing || file.Why() != InputFile::Refusal::OpenFailed)
            return 0; // gone, or a folder or a larger file: not this one
        return file.Error(); // nothing is known of it
    }

    void ReleaseClaim()
    {
        if (m_claim.empty())
            return;
        WhileBusy(
            [this] { return ::unlinkat(m_folder.Get(), m_claim.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno; }, &m_folder);
        m_claim.clear();
    }

    std::string m_folderPath;
    FolderDescriptor m_folder;
    std::string m_prefix;
    std::string m_bytes;
    std::optional<Temporary> m_temporary;
    std::unique_ptr<OutputFile> m_file;
    Way m_way = Way::Link;
    std::string m_claim;
};

// Tries the names of the series in turn until `take` takes one; returns it.
std::string TakeNumberedName(
    const std::string& stem, const std::string& extension, const std::function<bool(const std::string&)>& take)
{
    for (std::int32_t number = 1; number <= kLastNumbered; ++number) {
        std::string name = NumberedName(stem, number, extension);
        if (take(name))
            return name;
    }
    throw IoError(EEXIST);
}

} // namespace

void CreateNewFile(const std::string& path, const std::function<void(OutputFile&)>& write)
{
    const PathParts parts = Split(path);
    NewFile file(parts.folder, parts.name, write);
    if (!file.PlaceAs(parts.name))
        throw IoError(EEXIST);
}

std::string NumberedName(std::string_view stem, std::int32_t number, std::string_view extension)
{
    std::string name(stem);
    if (number > 1)
        name += "_" + std::to_string(number);
    return name.append(extension);
}

std::optional<std::int32_t> NumberOfName(std::string_view name, std::string_view stem, std::string_view extension)
{
    if (!name.starts_with(stem) || !name.ends_with(extension) || name.size() < stem.size() + extension.size())
        return std::nullopt;
    const std::string_view rest = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (rest.empty())
        return 1;
    // "_" and the number as NumberedName writes it: no leading zero, 2 or more.
    if (rest.size() < 2 || rest.size() > 7 || rest[0] != '_' || rest[1] == '0')
        return std::nullopt;
    std::int32_t number = 0;
    for (const char c : rest.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 2)
        return std::nullopt;
    return number;
}

std::string CreateUnique(
    const std::string& stem, const std::string& extension, const std::function<void(OutputFile&)>& write)
{
    const PathParts parts = Split(stem);
    NewFile file(parts.folder, parts.name + extension, write);
    return parts.folder
        + TakeNumberedName(parts.name, extension, [&file](const std::string& name) { return file.PlaceAs(name); });
}

std::string FreeName(const std::string& stem, const std::string& extension)
{
    const PathParts parts = Split(stem);
    return parts.folder + TakeNumberedName(parts.name, extension, [&parts](const std::string& name) {
        struct stat info { };
        return ::lstat((parts.folder + name).c_str(), &info) != 0;
    });
}
