#include "engine/base/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReplaceFileTestHooks replaceFileTestHooks;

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
        Flush();
        WriteAll(bytes.data(), bytes.size());
        return;
    }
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

private:
    int m_fd;
};

// A name in a folder that is removed again unless it is kept.
class TemporaryName {
public:
    TemporaryName(int folder, std::string name)
        : m_folder(folder)
        , m_name(std::move(name))
    {
    }
    TemporaryName(TemporaryName&& other) noexcept
        : m_folder(other.m_folder)
        , m_name(std::move(other.m_name))
    {
        other.m_name.clear();
    }
    ~TemporaryName()
    {
        if (!m_name.empty())
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    TemporaryName& operator=(TemporaryName&&) = delete;
    const std::string& Name() const { return m_name; }
    void Keep() { m_name.clear(); }

private:
    int m_folder;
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

// The process id in a name of the form <prefix><pid> or <prefix><pid>-<anything>, or 0.
pid_t LeftoverPid(const char* entry, const std::string& prefix)
{
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* p = entry + prefix.size();
    long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid <= 0x7FFFFFFF)
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || pid > 0x7FFFFFFF || (*p != '\0' && *p != '-'))
        return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporary files (named `prefix` + pid ...) of saves that were killed before they could:
// those whose process no longer runs, and any that carry this process's id (`self`), since its own saves
// never leave one while it runs (the id belonged to a process that is gone). Looking is a courtesy:
// a folder that cannot be listed does not stop the save.
void RemoveLeftovers(int folder, const std::string& prefix, pid_t self)
{
    alignas(dirent64) char entries[4096]; // read in turns: no listing to allocate
    ssize_t size;
    while ((size = ::getdents64(folder, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < size; at += reinterpret_cast<const dirent64*>(entries + at)->d_reclen) {
            const char* name = reinterpret_cast<const dirent64*>(entries + at)->d_name;
            const pid_t pid = LeftoverPid(name, prefix);
            if (pid <= 0 || (pid != self && !(::kill(pid, 0) != 0 && errno == ESRCH)))
                continue;
            struct stat info { };
            if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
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

Temporary MakeTemporary(int folder, const std::string& prefix, mode_t mode)
{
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
            temporary.named.emplace(folder, std::move(name));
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

} // namespace

std::string TemporaryPrefix(const std::string& name) { return name + ".tmp" + HostTag() + "-"; }

void ReplaceFile(const std::string& path, const std::function<void(OutputFile&)>& write)
{
    const PathParts target = Split(ResolveLinks(path));
    const Descriptor folder(OpenFolder(target.folder));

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
    RemoveLeftovers(folder.Get(), prefix, self);

    // Only the moment between linking and renaming can leave an unnamed file's name behind.
    Temporary temporary = MakeTemporary(folder.Get(), prefix, 0600);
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
        temporary.named.emplace(folder.Get(), name);
    }
    Step("linked");
    file.Close();

    if (::renameat(folder.Get(), temporary.named->Name().c_str(), folder.Get(), target.name.c_str()) != 0)
        throw IoError(errno);
    temporary.named->Keep();
    Step("renamed");
    if (const int error = SyncDescriptor(folder.Get()))
        throw IoError(error);
    Step("done");
}

namespace {

// A new file, written whole and synced before it has its name, then placed under a name that
// nothing holds. Whatever is not placed is removed when it goes.
class NewFile {
public:
    NewFile(const std::string& folder, const std::string& firstName, const std::function<void(OutputFile&)>& write)
        : m_folder(OpenFolder(folder))
        , m_temporary(MakeTemporary(m_folder.Get(), TemporaryPrefix(firstName), 0644))
        , m_file(m_temporary.fd)
    {
        Step("created");
        write(m_file);
        Step("written");
        m_file.Sync();
        Step("synced");
    }

    // False when something holds the name. Raises IoError.
    bool PlaceAs(const std::string& name)
    {
        const int error = Link(name);
        if (error == EEXIST)
            return false;
        if (error != 0)
            throw IoError(error);
        TemporaryName placed(m_folder.Get(), name); // until the file is known to be whole
        Step("linked");
        m_file.Close();
        if (const int syncError = SyncDescriptor(m_folder.Get()))
            throw IoError(syncError);
        placed.Keep();
        Step("done");
        return true;
    }

private:
    enum class Way { Link, Rename, Copy };

    // 0 once the file holds the name, or the errno.
    int Link(const std::string& name)
    {
        if (!m_temporary.named)
            return HeldOr(LinkDescriptor(m_temporary.fd, m_folder.Get(), name), m_folder.Get(), name);
        const char* from = m_temporary.named->Name().c_str();
        if (m_way == Way::Link) {
            if (!replaceFileTestHooks.noHardLinks
                && ::linkat(m_folder.Get(), from, m_folder.Get(), name.c_str(), 0) == 0)
                return 0;
            const int error = HeldOr(replaceFileTestHooks.noHardLinks ? EPERM : ExclusiveError(), m_folder.Get(), name);
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return error;
            m_way = Way::Rename; // a file system without hard links
        }
        if (m_way == Way::Rename) {
            if (!replaceFileTestHooks.noExclusiveRename
                && ::renameat2(m_folder.Get(), from, m_folder.Get(), name.c_str(), RENAME_NOREPLACE) == 0) {
                m_temporary.named->Keep();
                return 0;
            }
            const int error
                = HeldOr(replaceFileTestHooks.noExclusiveRename ? EINVAL : ExclusiveError(), m_folder.Get(), name);
            if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
                return error;
            m_way = Way::Copy; // nor a rename that replaces nothing
        }
        return Copy(name);
    }

    // The last resort: the bytes copied into a file created exclusively under the name.
    int Copy(const std::string& name)
    {
        const int fd = ::openat(m_folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return HeldOr(ExclusiveError(), m_folder.Get(), name);
        TemporaryName placed(m_folder.Get(), name);
        OutputFile copy(fd);
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(m_temporary.fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw IoError(errno);
            if (n == 0)
                break;
            copy.Write(std::string_view(buffer, static_cast<std::size_t>(n)));
            at += n;
        }
        copy.Sync();
        copy.Close();
        placed.Keep();
        return 0;
    }

    Descriptor m_folder;
    Temporary m_temporary;
    OutputFile m_file;
    Way m_way = Way::Link;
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
