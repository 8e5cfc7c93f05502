#include "engine/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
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
        m_openError = errno;
        m_state = errno == ENOENT ? State::Missing : State::Refused;
        return;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        m_refusal = S_ISREG(info.st_mode) ? Refusal::TooLarge : Refusal::NotRegular;
        ::close(fd);
        m_state = State::Refused;
        return;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
    m_state = State::Open;
    m_refusal = Refusal::None;
    m_openError = 0;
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
        if (errno != EINTR)
            throw IoError(errno);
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

OutputFile::OutputFile(const std::string& path, Mode mode, std::size_t bufferSize)
    : OutputFile(-1, bufferSize)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::CreateNew ? O_EXCL : O_TRUNC);
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0)
        throw IoError(errno);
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
    ~TemporaryName()
    {
        if (!m_name.empty())
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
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

} // namespace

void ReplaceFile(const std::string& path, const std::function<void(OutputFile&)>& write)
{
    const std::string target = ResolveLinks(path);
    const std::size_t slash = target.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        throw IoError(errno);

    // Renaming needs only the folder's permission; a file that is read-only for this user must
    // stay as it is all the same.
    mode_t mode = 0644;
    struct stat old { };
    if (::fstatat(folder.Get(), name.c_str(), &old, 0) == 0) {
        mode = old.st_mode & 07777;
        if (::faccessat(folder.Get(), name.c_str(), W_OK, AT_EACCESS) != 0)
            throw IoError(errno);
    } else if (errno != ENOENT) {
        throw IoError(errno);
    }

    const std::string prefix = name + ".tmp";
    const pid_t self = ::getpid();
    RemoveLeftovers(folder.Get(), prefix, self);
    const std::string temporaryName = prefix + std::to_string(self);

    // An unnamed file vanishes with the process however it ends; only the moment between linking
    // and renaming can leave a name behind.
    std::unique_ptr<TemporaryName> named;
    int fd = replaceFileTestHooks.namedTemporary ? -1
                                                 : ::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (!replaceFileTestHooks.namedTemporary && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw IoError(errno);
        std::string pattern = folderPath + (slash == std::string::npos ? "/" : "") + temporaryName + "-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throw IoError(errno);
        named = std::make_unique<TemporaryName>(folder.Get(), pattern.substr(pattern.rfind('/') + 1));
    }
    OutputFile file(fd, 4096);
    Step("created");

    write(file);
    Step("written");
    if (::fchmod(fd, mode) != 0)
        throw IoError(errno);
    file.Sync();
    Step("synced");

    if (!named) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), folder.Get(), temporaryName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            // Without /proc, linking the descriptor itself needs a privilege that root has.
            const int error = errno;
            if (error != ENOENT || ::linkat(fd, "", folder.Get(), temporaryName.c_str(), AT_EMPTY_PATH) != 0)
                throw IoError(error);
        }
        named = std::make_unique<TemporaryName>(folder.Get(), temporaryName);
    }
    Step("linked");
    file.Close();

    if (::renameat(folder.Get(), named->Name().c_str(), folder.Get(), name.c_str()) != 0)
        throw IoError(errno);
    named->Keep();
    Step("renamed");
    if (const int error = SyncDescriptor(folder.Get()))
        throw IoError(error);
    Step("done");
}
