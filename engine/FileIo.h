#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A file error, with the text that the error report shows.
class IoError : public std::runtime_error {
public:
    explicit IoError(int error);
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

    // Why a file was not opened for reading.
    enum class Refusal { None, NotRegular, TooLarge, OpenFailed };

    State GetState() const { return m_state; }
    Refusal Why() const { return m_refusal; }
    int OpenError() const { return m_openError; } // the errno of a failed open (ENOENT when missing)
    // The size when the file was opened; ReadAt never goes past it, even when the file grows.
    std::uint64_t Size() const { return m_size; }
    // Up to `size` bytes from `offset`, fewer only at the end. Raises IoError.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // The next bytes after those Read gave before, to the file's end as it is now: a file that the
    // kernel sizes 0 (as in /proc) is read to its end all the same. 0 at the end. Raises IoError.
    std::size_t Read(char* buffer, std::size_t size);
    // The whole of a small file, to its end as it is now, but no more than the size it may have.
    // Raises IoError.
    std::string ReadAll();

private:
    int m_fd = -1;
    State m_state = State::Missing;
    Refusal m_refusal = Refusal::OpenFailed;
    int m_openError = ENOENT;
    std::uint64_t m_size = 0;
    std::uint64_t m_maxBytes = 0;
};

// A file written front to back through a buffer. Every write and the close are checked and raise
// IoError, so a full disk shows at the latest when the file is closed.
class OutputFile {
public:
    enum class Mode {
        CreateNew, // fails with EEXIST when anything exists at the path
        Replace, // creates or truncates
    };

    OutputFile(const std::string& path, Mode mode, std::size_t bufferSize = 4096);
    ~OutputFile(); // closes without raising when Close() was not reached
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes);
    // Flushes the buffer and has the system write the file through to the disk.
    void Sync();
    void Close();

private:
    friend void ReplaceFile(const std::string&, const std::function<void(OutputFile&)>&);
    OutputFile(int fd, std::size_t bufferSize);
    void Flush();
    void WriteAll(const char* bytes, std::size_t size);

    int m_fd = -1;
    // Not a vector: its bytes are always written before they are read, so zeroing them is waste.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_used = 0;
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
// replace in that folder removes it.
//
// Saves run one at a time in a process: the temporary file's name holds the process id.
void ReplaceFile(const std::string& path, const std::function<void(OutputFile&)>& write);

// For tests only.
struct ReplaceFileTestHooks {
    // Called with the name of each step as ReplaceFile reaches it: "created", "written", "synced",
    // "linked", "renamed", "done". A test may kill the process there.
    void (*step)(const char* name) = nullptr;
    // Name the temporary file from its creation, as where the file system has no O_TMPFILE.
    bool namedTemporary = false;
};
extern ReplaceFileTestHooks replaceFileTestHooks;
