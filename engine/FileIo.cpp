#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

OutputFile::OutputFile(const std::string& path, Mode mode, std::size_t bufferSize)
    : m_buffer(bufferSize == 0 ? 1 : bufferSize)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::CreateNew ? O_EXCL : O_TRUNC);
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0)
        throw IoError(errno);
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::Write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (m_used == m_buffer.size())
            Flush();
        const std::size_t n = std::min(bytes.size() - done, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, bytes.data() + done, n);
        m_used += n;
        done += n;
    }
}

void OutputFile::Flush()
{
    std::size_t done = 0;
    while (done < m_used) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_used - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_used = 0; // what could not be written is dropped; the file is not written again
            throw IoError(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    m_used = 0;
}

void OutputFile::Sync()
{
    Flush();
    if (::fsync(m_fd) != 0 && errno != EINVAL) // EINVAL: a device that cannot sync (such as /dev/full)
        throw IoError(errno);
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
