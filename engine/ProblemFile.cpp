#include "ProblemFile.h"

#include "QuizState.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::int64_t kMaxNumber = 2147483647;
constexpr char kCtrlZ = 26;

std::mt19937 g_random;

// A number field as it streams past: only its value is kept, never its text, so a line of any
// length (leading zeros included) takes no more memory than a short one.
struct NumberField {
    bool any = false;
    bool overflow = false;
    std::int64_t value = 0;
};

// Scans the bytes of the file one line at a time. A CR never reaches a field: followed by LF it
// ends the line, alone it is removed from the line, so every CR can simply be dropped. Once a line
// cannot be valid any more, the scanner skips to its end.
class LineScanner {
public:
    enum class Outcome { More, Full, EndOfFile };

    Outcome Scan(const char*& p, const char* end)
    {
        while (p < end) {
            if (m_skipping) {
                const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                if (lf == nullptr) {
                    p = end;
                    return Outcome::More;
                }
                p = static_cast<const char*>(lf) + 1;
                if (EndLine())
                    return Outcome::Full;
                continue;
            }
            if (m_atLineStart) {
                if (*p == kCtrlZ)
                    return Outcome::EndOfFile;
                m_atLineStart = false;
            }
            const char c = *p++;
            if (c >= '0' && c <= '9') {
                if (m_field == 2) {
                    m_skipping = true;
                    continue;
                }
                NumberField& f = m_field == 1 ? m_left : m_right;
                f.any = true;
                std::int64_t v = f.value * 10 + (c - '0');
                while (p < end && *p >= '0' && *p <= '9' && v <= kMaxNumber)
                    v = v * 10 + (*p++ - '0');
                while (p < end && *p >= '0' && *p <= '9')  // digits past an overflow need no value
                    ++p;
                if (v > kMaxNumber) {
                    f.overflow = true;
                    v = kMaxNumber + 1;
                }
                f.value = v;
                m_seenChar = true;
                continue;
            }
            switch (c) {
            case '\n':
                if (EndLine())
                    return Outcome::Full;
                break;
            case '\r':
                break;
            case ',':
                // The first character always stays in field 1, so a leading comma spoils it.
                if (!m_seenChar || ++m_field > 3)
                    m_skipping = true;
                m_seenChar = true;
                break;
            case '+':
            case '-':
                if (m_field == 2 && m_op == 0)
                    m_op = c;
                else
                    m_skipping = true;
                m_seenChar = true;
                break;
            default:
                m_skipping = true;
                break;
            }
        }
        return Outcome::More;
    }

    // The file ended without a line end: the last line counts like the others.
    void Finish()
    {
        if (!m_atLineStart)
            EndLine();
    }

private:
    // Stores the line when it is a valid problem; returns true when the table is full.
    bool EndLine()
    {
        const bool formed = !m_skipping && m_field == 3 && m_left.any && m_right.any && m_op != 0;
        if (formed && !m_left.overflow && !m_right.overflow) {
            Problem& slot = user.problems[user.count + 1];
            slot.left = static_cast<std::int32_t>(m_left.value);
            slot.right = static_cast<std::int32_t>(m_right.value);
            slot.op.assign(1, m_op);
            slot.firstTry = true;
            const std::int64_t result = m_op == '+' ? m_left.value + m_right.value : m_left.value - m_right.value;
            // A result out of range leaves the slot written; the next valid line takes it.
            if (result >= 0 && result <= 10)
                ++user.count;
        }
        *this = LineScanner {};
        return user.count >= ProblemTable::kCapacity;
    }

    bool m_atLineStart = true;
    bool m_seenChar = false;
    bool m_skipping = false;
    int m_field = 1;
    NumberField m_left;
    NumberField m_right;
    char m_op = 0;
};

class InputFile {
public:
    explicit InputFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~InputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Bytes read; 0 at the end of the file, -1 on a read error.
    ssize_t Read(char* buffer, std::size_t size)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

private:
    int m_fd;
};

} // namespace

bool LoadProblems()
{
    InputFile file(user.problemFile);
    if (!file.IsOpen())
        return false;
    user.count = 0;

    constexpr std::size_t kBufferSize = 256 * 1024;
    const auto buffer = std::make_unique<char[]>(kBufferSize);
    LineScanner scanner;
    for (;;) {
        const ssize_t n = file.Read(buffer.get(), kBufferSize);
        if (n < 0)
            return false;
        if (n == 0) {
            scanner.Finish();
            return true;
        }
        const char* p = buffer.get();
        const char* end = p + n;
        while (p < end) {
            switch (scanner.Scan(p, end)) {
            case LineScanner::Outcome::More:
                break;
            case LineScanner::Outcome::Full:
            case LineScanner::Outcome::EndOfFile:
                return true;
            }
        }
    }
}

bool IsDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool IsOperator(const std::string& text)
{
    return text == "+" || text == "-";
}

void SeedRandom(std::uint32_t seed)
{
    g_random.seed(seed);
}

void ShuffleProblems()
{
    for (int i = user.count; i > 1; --i) {
        const int j = std::uniform_int_distribution<int>(1, i)(g_random);
        Problem& a = user.problems[i];
        Problem& b = user.problems[j];
        std::swap(a.left, b.left);
        std::swap(a.right, b.right);
        std::swap(a.op, b.op);
    }
}
