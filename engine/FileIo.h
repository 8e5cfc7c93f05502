#pragma once

#include <stdexcept>
#include <string>
#include <vector>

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

    void Write(const std::string& bytes);
    // Flushes the buffer and has the system write the file through to the disk.
    void Sync();
    void Close();

private:
    void Flush();

    int m_fd = -1;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};
