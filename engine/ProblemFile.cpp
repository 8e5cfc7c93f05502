#include "ProblemFile.h"

#include "QuizState.h"

#include <array>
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

// Leading zeros, eight at a time: a valid line may carry any number of them.
const char* SkipZeros(const char* p, const char* end)
{
    constexpr std::uint64_t kZeros = 0x3030303030303030ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word != kZeros)
            break;
        p += 8;
    }
    while (p < end && *p == '0')
        ++p;
    return p;
}

const char* FindLineFeed(const char* p, const char* end)
{
    // Most lines are short: a few bytes are cheaper to look at than a call.
    for (const char* stop = end - p > 32 ? p + 32 : end; p < stop; ++p) {
        if (*p == '\n')
            return p;
    }
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return lf != nullptr ? static_cast<const char*>(lf) : end;
}

// A valid line reads digits, a comma, "+" or "-", a comma, digits: a small automaton, one step a
// byte. A CR never reaches it: followed by LF it ends the line, alone it is removed from the line,
// so every CR is simply passed over. Once a line cannot be valid any more (kBad), the scanner
// skips to its end.
enum State : std::uint8_t { kStart, kLeft, kComma1, kOperator, kComma2, kRight, kBad, kStateCount };
enum ByteClass : std::uint8_t { cDigit, cComma, cSign, cCr, cLf, cOther, kClassCount };

constexpr std::array<ByteClass, 256> kClassOf = [] {
    std::array<ByteClass, 256> table {};
    table.fill(cOther);
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = cDigit;
    table[','] = cComma;
    table['+'] = cSign;
    table['-'] = cSign;
    table['\r'] = cCr;
    table['\n'] = cLf;
    return table;
}();

// The next state for each state and byte class (LF is handled apart). The first character always
// stays in field 1, so a line that starts with a comma is spoilt.
constexpr State kNext[kStateCount][kClassCount] = {
    //            digit    comma    sign       CR         LF     other
    /* start  */ { kLeft, kBad, kBad, kStart, kBad, kBad },
    /* left   */ { kLeft, kComma1, kBad, kLeft, kBad, kBad },
    /* comma1 */ { kBad, kBad, kOperator, kComma1, kBad, kBad },
    /* op     */ { kBad, kComma2, kBad, kOperator, kBad, kBad },
    /* comma2 */ { kRight, kBad, kBad, kComma2, kBad, kBad },
    /* right  */ { kRight, kBad, kBad, kRight, kBad, kBad },
    /* bad    */ { kBad, kBad, kBad, kBad, kBad, kBad },
};

// What is known of the line in hand. Only the values of the numbers are kept, never their text, so
// a line of any length (leading zeros included) takes no more memory than a short one.
struct LineState {
    bool atLineStart = true;
    State state = kStart;
    std::int64_t number = 0;  // the number being read
    std::int64_t left = 0;
    char op = 0;
};

// Scans the bytes of the file line by line, across reads.
class LineScanner {
public:
    enum class Outcome { More, Full, EndOfFile };

    Outcome Scan(const char*& next, const char* end)
    {
        // The state lives in locals while scanning, so that it stays in registers.
        LineState s = m_state;
        const char* p = next;
        Outcome outcome = Outcome::More;
        if (s.atLineStart && p < end) {
            if (*p == kCtrlZ)
                outcome = Outcome::EndOfFile;
            s.atLineStart = false;
        }
        while (outcome == Outcome::More && p < end) {
            const auto byte = static_cast<unsigned char>(*p);
            const ByteClass cls = kClassOf[byte];
            if (cls == cLf) {
                ++p;
                if (EndLine(s))
                    outcome = Outcome::Full;
                else if (p == end)
                    s.atLineStart = true;
                else if (*p == kCtrlZ)
                    outcome = Outcome::EndOfFile;
                continue;
            }
            const State state = kNext[s.state][cls];
            if (cls == cDigit) {
                s.number = s.number * 10 + (byte - '0');
                if (s.number == 0) {
                    p = SkipZeros(p + 1, end);
                    s.state = state;
                    continue;
                }
                // A number above 2147483647 makes its line invalid like any other fault.
                if (s.number > kMaxNumber) {
                    s.state = kBad;
                    s.number = 0;
                }
                else
                    s.state = state;
            } else if (state != s.state) {
                if (state == kComma1) {
                    s.left = s.number;
                    s.number = 0;
                } else if (state == kOperator) {
                    s.op = static_cast<char>(byte);
                }
                s.state = state;
            }
            if (s.state == kBad)
                p = FindLineFeed(p, end);
            else
                ++p;
        }
        next = p;
        m_state = s;
        return outcome;
    }

    // The file ended without a line end: the last line counts like the others.
    void Finish()
    {
        if (!m_state.atLineStart)
            EndLine(m_state);
    }

private:
    // Stores the line when it is a valid problem and starts the next; true when the table is full.
    static bool EndLine(LineState& s)
    {
        if (s.state == kRight) {
            Problem& slot = user.problems[user.count + 1];
            slot.left = static_cast<std::int32_t>(s.left);
            slot.right = static_cast<std::int32_t>(s.number);
            slot.op.assign(1, s.op);
            slot.firstTry = true;
            const std::int64_t result = s.op == '+' ? s.left + s.number : s.left - s.number;
            // A result out of range leaves the slot written; the next valid line takes it.
            if (result >= 0 && result <= 10)
                ++user.count;
        }
        s = LineState { false };
        return user.count >= ProblemTable::kCapacity;
    }

    LineState m_state;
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
