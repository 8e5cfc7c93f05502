#include "ProblemFile.h"

#include "QuizState.h"
#include "WindowMasks.h"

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
    bool fresh = true;  // no byte of the line has been taken yet
    State state = kStart;
    std::int64_t number = 0;  // the number being read
    std::int64_t left = 0;
    char op = 0;
};

// How many bytes the window of ScanWindow covers; the read buffer has this much room after its
// data, so a load never leaves it.
constexpr std::size_t kWindow = 64;

ClassifyFunction g_classifyWindow = nullptr;

// The wider instructions where the processor has them.
ClassifyFunction WindowClassifier()
{
    if (g_classifyWindow == nullptr) {
        __builtin_cpu_init();
        g_classifyWindow = __builtin_cpu_supports("avx2") ? ClassifyWindowAvx2 : ClassifyWindowSse2;
    }
    return g_classifyWindow;
}

// The value of up to eight digits that end at `end` (Lemire's method: pairs, then quads, then all
// eight at once). The bytes before the digits are read but count as "0"; the read buffer has
// room before its data for that.
std::uint64_t EightDigits(const char* end, std::size_t count)
{
    constexpr std::uint64_t kZeros = 0x3030303030303030ull;
    std::uint64_t word;
    std::memcpy(&word, end - 8, 8);
    const std::uint64_t keep = count == 0 ? 0 : ~std::uint64_t { 0 } << (8 * (8 - count));
    word = ((word & keep) | (kZeros & ~keep)) - kZeros;
    word = word * 10 + (word >> 8);
    constexpr std::uint64_t kMask = 0x000000FF000000FFull;
    constexpr std::uint64_t kMul1 = 100 + (1000000ull << 32);
    constexpr std::uint64_t kMul2 = 1 + (10000ull << 32);
    return (((word & kMask) * kMul1) + (((word >> 16) & kMask) * kMul2)) >> 32;
}

// The value of a run of digits, or some value above 2147483647 when it is larger.
inline std::int64_t DecimalValue(const char* p, const char* end)
{
    if (end - p <= 3) {  // the common case: a loop is cheaper than the word arithmetic
        std::int64_t value = 0;
        for (; p < end; ++p)
            value = value * 10 + (*p - '0');
        return value;
    }
    if (end - p > 8)
        p = SkipZeros(p, end);
    const std::size_t count = static_cast<std::size_t>(end - p);
    if (count <= 8)
        return static_cast<std::int64_t>(EightDigits(end, count));
    if (count > 10)
        return kMaxNumber + 1;
    return static_cast<std::int64_t>(EightDigits(end - 8, count - 8) * 100000000 + EightDigits(end, 8));
}

// Scans the bytes of the file line by line, across reads. Lines that lie whole in a 64-byte window
// are judged a window at a time; every other line goes through the automaton, a byte at a time.
class LineScanner {
public:
    enum class Outcome { More, Full, EndOfFile };

    Outcome Scan(const char*& next, const char* end)
    {
        // The state lives in locals while scanning, so that it stays in registers.
        LineState s = m_state;
        const char* p = next;
        Outcome outcome = Outcome::More;
        while (outcome == Outcome::More && p < end) {
            if (s.fresh) {
                if (*p == kCtrlZ) {
                    outcome = Outcome::EndOfFile;
                    break;
                }
                const char* lineStart = p;
                if (ScanWindow(p, end)) {
                    outcome = Outcome::Full;
                    break;
                }
                if (p != lineStart)
                    continue;
                s.fresh = false;
            }
            const auto byte = static_cast<unsigned char>(*p);
            const ByteClass cls = kClassOf[byte];
            if (cls == cLf) {
                ++p;
                if (EndLine(s))
                    outcome = Outcome::Full;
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
                } else {
                    s.state = state;
                }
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

    // Takes the whole lines of the window at p, which starts a line, while they are plain: up to
    // a line that runs past the window, holds a CR that does not end it, or starts with Ctrl-Z.
    // True when the table is full.
    bool ScanWindow(const char*& p, const char* end)
    {
        const WindowMasks m = m_classifyWindow(p, end);
        unsigned start = 0;
        std::uint64_t startBit = 1;
        std::uint64_t lines = m.lf;
        while (lines != 0) {
            const unsigned lf = static_cast<unsigned>(__builtin_ctzll(lines));
            // Bits start to lf; for lf = 63 the shift leaves 0 and the difference wraps to all
            // bits from start up, which is right too.
            const std::uint64_t range = ((lines & (0 - lines)) << 1) - startBit;
            if ((m.stop & range) != 0)
                break;
            const std::uint64_t triple = m.triple & range;
            if ((m.bad & range) == 0 && triple != 0 && (triple & (triple - 1)) == 0) {
                const unsigned comma = static_cast<unsigned>(__builtin_ctzll(triple));
                const unsigned digitsEnd = (m.cr >> (lf - 1) & 1) != 0 ? lf - 1 : lf;
                if (Commit(DecimalValue(p + start, p + comma), DecimalValue(p + comma + 3, p + digitsEnd), p[comma + 1])) {
                    p += lf + 1;
                    return true;
                }
            }
            start = lf + 1;
            startBit = (lines & (0 - lines)) << 1;
            lines &= lines - 1;
        }
        p += start;
        return false;
    }

    // The file ended: a last line without a line end counts like the others.
    void Finish()
    {
        if (!m_state.fresh)
            EndLine(m_state);
        FlushPending();
    }

    // Reading stopped: a line that failed only the range test leaves its slot written.
    void FlushPending()
    {
        if (m_pending && user.count < ProblemTable::kCapacity)
            Store(user.problems[user.count + 1], m_pendingLeft, m_pendingRight, m_pendingOp);
        m_pending = false;
    }

private:
    static void Store(Problem& slot, std::int64_t left, std::int64_t right, char op)
    {
        slot.left = static_cast<std::int32_t>(left);
        slot.right = static_cast<std::int32_t>(right);
        slot.op.assign(1, op);
        slot.firstTry = true;
    }

    // A line of valid form: stored when its numbers and result are in range. One that fails only
    // the range test writes the next free slot, which the next valid line takes over; that write
    // is kept back until it is known to stay (the end of reading). True when the table is full.
    bool Commit(std::int64_t left, std::int64_t right, char op)
    {
        if (left > kMaxNumber || right > kMaxNumber)
            return false;
        const std::int64_t result = op == '+' ? left + right : left - right;
        m_pendingLeft = left;
        m_pendingRight = right;
        m_pendingOp = op;
        m_pending = true;
        return static_cast<std::uint64_t>(result) <= 10 && StorePending();
    }

    // Stores the pending line in the next slot; true when the table is full.
    [[gnu::noinline]] bool StorePending()
    {
        Store(user.problems[user.count + 1], m_pendingLeft, m_pendingRight, m_pendingOp);
        ++user.count;
        m_pending = false;
        return user.count >= ProblemTable::kCapacity;
    }

    // Ends the automaton's line and starts the next; true when the table is full.
    bool EndLine(LineState& s)
    {
        const bool full = s.state == kRight && Commit(s.left, s.number, s.op);
        s = LineState {};
        return full;
    }

    const ClassifyFunction m_classifyWindow = WindowClassifier();
    LineState m_state;
    bool m_pending = false;
    std::int64_t m_pendingLeft = 0;
    std::int64_t m_pendingRight = 0;
    char m_pendingOp = 0;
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

    // Room before the data for reading digits as whole words, and after it for whole windows.
    constexpr std::size_t kBefore = 8;
    constexpr std::size_t kBufferSize = 128 * 1024;
    const auto storage = std::make_unique<char[]>(kBefore + kBufferSize + kWindow);
    char* const buffer = storage.get() + kBefore;
    LineScanner scanner;
    for (;;) {
        const ssize_t n = file.Read(buffer, kBufferSize);
        if (n < 0) {
            scanner.FlushPending();  // the line in hand is not counted
            return false;
        }
        if (n == 0) {
            scanner.Finish();
            return true;
        }
        const char* p = buffer;
        const char* end = p + n;
        while (p < end) {
            switch (scanner.Scan(p, end)) {
            case LineScanner::Outcome::More:
                break;
            case LineScanner::Outcome::Full:
                return true;
            case LineScanner::Outcome::EndOfFile:
                scanner.FlushPending();
                return true;
            }
        }
    }
}

void UseWindowClassifier(ClassifyFunction classify)
{
    g_classifyWindow = classify;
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
