#include "engine/ProblemFile.h"

#include "engine/Cp932.h"
#include "engine/FileIo.h"
#include "engine/Platform.h"
#include "engine/QuizState.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

static_assert(ProblemScanner::kMaxProblems == ProblemTable::kCapacity);

namespace {

constexpr std::int64_t kMaxNumber = 2147483647;
// Any number above kMaxNumber reads as this, so that a long one costs no more than a short one.
constexpr std::int64_t kTooLarge = kMaxNumber + 1;
constexpr unsigned char kCtrlZ = 26;

// What a byte is to the reader. The first four move the automaton; the rest are passed over like
// any other byte but say something (a line end, or a hint).
enum ByteClass : std::uint8_t { cDigit, cComma, cSign, cOther, cLf, cCr, cBlank, cTimes, cControl, cLead };

constexpr std::array<ByteClass, 256> kClassOf = [] {
    std::array<ByteClass, 256> table {};
    table.fill(cOther);
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = cControl;
    table[0x7F] = cControl;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = cDigit;
    table[','] = cComma;
    table['+'] = cSign;
    table['-'] = cSign;
    table['\n'] = cLf;
    table['\r'] = cCr;
    table[' '] = cBlank;
    table['\t'] = cBlank;
    table['x'] = cTimes;
    table['X'] = cTimes;
    table['*'] = cTimes;
    for (int c = 0x80; c <= 0xFF; ++c) {
        if (IsCp932Lead(static_cast<unsigned char>(c)))
            table[static_cast<std::size_t>(c)] = cLead;
    }
    return table;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the line read so far can still become. Field 1's verdict outranks field 3's, which outranks
// the operator's, so once field 1 has failed the fields after it no longer matter, only the count
// of commas; the first character stays in field 1 even when it is a comma.
enum State : std::uint8_t {
    kStart, // no character yet
    kLeft, // field 1 holds digits
    kLeftBad, // field 1 holds something else
    kOp0, // one comma; field 2 empty
    kOp1, // field 2 holds "+" or "-"
    kOpBad, // field 2 holds something else
    kC1LeftBad, // one comma, field 1 failed
    kR0, // two commas, operator good, field 3 empty
    kR, // ... field 3 holds digits: a line of valid form if it ends here
    kR0OpBad, // two commas, operator bad, field 3 empty
    kROpBad, // ... field 3 holds digits
    kRightBad, // two commas, field 3 holds something else
    kC2LeftBad, // two commas, field 1 failed
    kCommas, // three commas or more: settled
    kStateCount
};

// The next state for each state and each of the first four byte classes.
constexpr std::uint8_t kNext[kStateCount][4] = {
    //                  digit              comma               sign               other
    /* kStart     */ { kLeft, kC1LeftBad, kLeftBad, kLeftBad },
    /* kLeft      */ { kLeft, kOp0, kLeftBad, kLeftBad },
    /* kLeftBad   */ { kLeftBad, kC1LeftBad, kLeftBad, kLeftBad },
    /* kOp0       */ { kOpBad, kR0OpBad, kOp1, kOpBad },
    /* kOp1       */ { kOpBad, kR0, kOpBad, kOpBad },
    /* kOpBad     */ { kOpBad, kR0OpBad, kOpBad, kOpBad },
    /* kC1LeftBad */ { kC1LeftBad, kC2LeftBad, kC1LeftBad, kC1LeftBad },
    /* kR0        */ { kR, kCommas, kRightBad, kRightBad },
    /* kR         */ { kR, kCommas, kRightBad, kRightBad },
    /* kR0OpBad   */ { kROpBad, kCommas, kRightBad, kRightBad },
    /* kROpBad    */ { kROpBad, kCommas, kRightBad, kRightBad },
    /* kRightBad  */ { kRightBad, kCommas, kRightBad, kRightBad },
    /* kC2LeftBad */ { kC2LeftBad, kCommas, kC2LeftBad, kC2LeftBad },
    /* kCommas    */ { kCommas, kCommas, kCommas, kCommas },
};

// The verdict of a line that ends in each state; Stored stands for "of valid form", which the
// numbers then decide.
constexpr LineVerdict kVerdictAtEnd[kStateCount] = {
    LineVerdict::CommaCount, // kStart: only lone CRs
    LineVerdict::CommaCount, // kLeft
    LineVerdict::CommaCount, // kLeftBad
    LineVerdict::CommaCount, // kOp0
    LineVerdict::CommaCount, // kOp1
    LineVerdict::CommaCount, // kOpBad
    LineVerdict::CommaCount, // kC1LeftBad
    LineVerdict::RightNotDigits, // kR0
    LineVerdict::Stored, // kR
    LineVerdict::RightNotDigits, // kR0OpBad
    LineVerdict::NotOperator, // kROpBad
    LineVerdict::RightNotDigits, // kRightBad
    LineVerdict::LeftNotDigits, // kC2LeftBad
    LineVerdict::CommaCount, // kCommas
};

bool InOperatorField(std::uint8_t state)
{
    return state == kOp0 || state == kOp1 || state == kOpBad || state == kC1LeftBad;
}

// The hint a double-byte character gives, read in the given state.
std::uint16_t PairHint(unsigned char lead, unsigned char trail, std::uint8_t state)
{
    if (lead == 0x82)
        return trail >= 0x4F && trail <= 0x58 ? kHintFullWidthDigit : 0;
    if (lead != 0x81)
        return 0;
    switch (trail) {
    case 0x40:
        return kHintBlank;
    case 0x41:
    case 0x43:
        return kHintFullWidthComma;
    case 0x7B:
    case 0x7C:
        return kHintFullWidthSign;
    case 0x7E:
        return InOperatorField(state) ? kHintTimesSign : 0;
    default:
        return 0;
    }
}

// A word of eight bytes at p (any alignment, either byte order).
std::uint64_t Word(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr std::uint64_t kZeros = 0x3030303030303030ull;
constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;

bool EightDigits(std::uint64_t word)
{
    return (word & kHighNibbles) == kZeros && ((word + 0x0606060606060606ull) & kHighNibbles) == kZeros;
}

// Leading zeros and digits past kMaxNumber change nothing but the line's length: a number of any
// length costs a word of eight digits at a time.
const char* SkipZeros(const char* p, const char* end)
{
    while (end - p >= 8 && Word(p) == kZeros)
        p += 8;
    while (p < end && *p == '0')
        ++p;
    return p;
}

const char* SkipDigits(const char* p, const char* end)
{
    while (end - p >= 8 && EightDigits(Word(p)))
        p += 8;
    while (p < end && IsDigit(*p))
        ++p;
    return p;
}

// Reads the digits at p into the value, which may hold the digits before them; returns the first
// byte that is not a digit, or end.
const char* ReadDigits(const char* p, const char* end, std::int64_t& value)
{
    if (value == 0 && *p == '0')
        p = SkipZeros(p, end);
    while (p < end && value <= kMaxNumber && IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        ++p;
    }
    if (value > kMaxNumber) {
        value = kTooLarge;
        p = SkipDigits(p, end);
    }
    return p;
}

const char* FindLineFeed(const char* p, const char* end)
{
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return lf != nullptr ? static_cast<const char*>(lf) : end;
}

// A CR before stop that is not the last byte: the last is either the CR of CR LF or one that
// the next piece judges.
bool HasLoneCr(const char* p, const char* stop)
{
    while (const void* found = std::memchr(p, '\r', static_cast<std::size_t>(stop - p))) {
        p = static_cast<const char*>(found) + 1;
        if (p < stop)
            return true;
    }
    return false;
}

// The verdict of a line that ends in the given state, and its numbers where it has them.
void Judge(LineReport& r, std::uint8_t state, std::int64_t left, std::int64_t right, char op)
{
    r.verdict = kVerdictAtEnd[state];
    if (r.verdict != LineVerdict::Stored)
        return;
    if (left > kMaxNumber || right > kMaxNumber) {
        r.verdict = LineVerdict::TooLarge;
        return;
    }
    r.left = left;
    r.right = right;
    r.op = op;
    r.result = op == '+' ? left + right : left - right;
    if (r.result < 0 || r.result > 10)
        r.verdict = LineVerdict::OutOfRange;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

ProblemScanner::ProblemScanner(LineSink& sink)
    : m_sink(sink)
{
}

void ProblemScanner::Feed(const char* data, std::size_t size)
{
    if (size == 0)
        return;
    const char* p = data;
    const char* const end = data + size;
    // The line's state lives in locals while scanning, so that it stays in registers.
    std::uint8_t state = m_state;
    std::int64_t value = m_value;
    std::int64_t left = m_left;
    char op = m_op;
    std::uint16_t hints = m_hints;
    // Where the line in hand starts in this piece. The first bytes may go on with what the
    // previous piece began.
    const char* segment = p;
    bool crBefore = m_crCarried; // ends the line when an LF follows
    m_crCarried = false;
    if (m_fresh) {
        StartLine(p);
    } else {
        if (crBefore && *p != '\n')
            hints |= kHintLoneCr;
        if (m_lead != 0) {
            // The second byte of a character whose first byte has moved the automaton already.
            const auto trail = static_cast<unsigned char>(*p);
            if (IsCp932Trail(trail)) {
                hints |= PairHint(m_lead, trail, state);
                ++p;
            }
            m_lead = 0;
        }
    }
    for (;;) {
        if (m_unread != LineVerdict::Stored || state == kCommas) {
            p = SkipLine(p, end, hints);
        } else {
            for (; p < end; ++p) {
                const auto b = static_cast<unsigned char>(*p);
                const ByteClass cls = kClassOf[b];
                if (cls <= cOther) {
                    if (cls == cDigit) {
                        state = kNext[state][cDigit];
                        p = ReadDigits(p, end, value) - 1;
                        continue;
                    }
                    // Comma, sign or another byte, with no branch that depends on which.
                    const bool comma = cls == cComma;
                    left = comma && state == kLeft ? value : left;
                    value = comma ? 0 : value;
                    op = cls == cSign ? static_cast<char>(b) : op;
                    state = kNext[state][cls];
                    if (state == kCommas) {
                        p = SkipLine(p + 1, end, hints);
                        break;
                    }
                    continue;
                }
                if (cls == cLf)
                    break;
                switch (cls) {
                case cCr:
                    // Removed from the line. One at the end of the piece is judged by what starts
                    // the next.
                    if (p + 1 < end && p[1] != '\n')
                        hints |= kHintLoneCr;
                    break;
                case cBlank:
                    hints |= kHintBlank;
                    state = kNext[state][cOther];
                    break;
                case cTimes:
                    if (InOperatorField(state))
                        hints |= kHintTimesSign;
                    state = kNext[state][cOther];
                    break;
                case cControl:
                    hints |= kHintControl;
                    state = kNext[state][cOther];
                    break;
                case cLead:
                    if (p + 1 == end) {
                        m_lead = b;
                    } else if (IsCp932Trail(static_cast<unsigned char>(p[1]))) {
                        hints |= PairHint(b, static_cast<unsigned char>(p[1]), state);
                        ++p;
                    }
                    state = kNext[state][cOther];
                    break;
                default:
                    break;
                }
            }
        }

        if (p == end) {
            Carry(segment, end);
            break;
        }

        // The line ends at the LF at p.
        LineReport r;
        r.number = m_number++;
        const bool crlf = p == segment ? crBefore : p[-1] == '\r';
        r.length = m_carried + static_cast<std::uint64_t>(p - segment) - (crlf ? 1 : 0);
        r.head = m_carried == 0 ? std::string_view(segment, std::min<std::uint64_t>(r.length, LineReport::kHeadBytes))
                                : CarriedHead(segment, p, r.length);
        if (m_unread != LineVerdict::Stored) {
            r.verdict = m_unread;
        } else if (r.length == 0) {
            r.verdict = LineVerdict::Empty;
        } else {
            r.hints = hints;
            if (r.number == 1 && r.head.starts_with(kUtf8Bom))
                r.hints |= kHintBom;
            Judge(r, state, left, value, op);
            if (r.verdict == LineVerdict::Stored) {
                r.problem = ++m_stored;
                if (m_stored == kMaxProblems)
                    m_unread = LineVerdict::AfterLimit;
            }
        }
        m_sink.Line(r);

        m_carried = 0;
        m_headSize = 0;
        state = kStart;
        value = 0;
        left = 0;
        op = 0;
        hints = 0;
        if (++p == end) {
            m_fresh = true;
            break;
        }
        segment = p;
        crBefore = false;
        StartLine(p);
    }
    m_state = state;
    m_value = value;
    m_left = left;
    m_op = op;
    m_hints = hints;
}

void ProblemScanner::StartLine(const char* p)
{
    m_fresh = false;
    if (m_unread == LineVerdict::Stored && static_cast<unsigned char>(*p) == kCtrlZ)
        m_unread = LineVerdict::AfterEndMark;
}

void ProblemScanner::Finish()
{
    if (m_fresh)
        return;
    // The end of the bytes ends the last line as an LF would; a CR just before it stays in the line.
    if (m_crCarried)
        m_hints |= kHintLoneCr;
    m_crCarried = false;
    const char lf = '\n';
    Feed(&lf, 1);
}

// Finds the end of a line whose verdict is settled, noting only a lone CR on the way.
const char* ProblemScanner::SkipLine(const char* p, const char* end, std::uint16_t& hints) const
{
    const char* lf = FindLineFeed(p, end);
    if (m_unread == LineVerdict::Stored && (hints & kHintLoneCr) == 0 && HasLoneCr(p, lf))
        hints |= kHintLoneCr;
    return lf;
}

void ProblemScanner::KeepHead(const char* bytes, std::size_t size)
{
    const std::size_t copy = std::min(size, m_head.size() - m_headSize);
    std::memcpy(m_head.data() + m_headSize, bytes, copy);
    m_headSize += copy;
}

void ProblemScanner::Carry(const char* segment, const char* end)
{
    const auto size = static_cast<std::size_t>(end - segment);
    KeepHead(segment, size);
    m_carried += size;
    m_crCarried = end[-1] == '\r';
}

std::string_view ProblemScanner::CarriedHead(const char* segment, const char* lineEnd, std::uint64_t length)
{
    KeepHead(segment, static_cast<std::size_t>(lineEnd - segment));
    return std::string_view(m_head.data(), std::min<std::uint64_t>(length, m_headSize));
}

namespace {

constexpr std::size_t kReadBufferSize = 128 * 1024;
constexpr std::uint64_t kProgressStep = 4u << 20;

} // namespace

ScanOutcome ScanProblemFile(const std::string& path, LineSink& sink, bool stopWhenDone, const ReadProgress& progress)
{
    // Any size: a long read shows its progress and can be cancelled instead.
    InputFile file(path, std::numeric_limits<std::uint64_t>::max());
    if (file.GetState() != InputFile::State::Open)
        return ScanOutcome::Unreadable;
    const std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
    ProblemScanner scanner(sink);
    std::uint64_t bytesRead = 0;
    std::uint64_t nextProgress = kProgressStep;
    try {
        while (const std::size_t n = file.Read(buffer.get(), kReadBufferSize)) {
            scanner.Feed(buffer.get(), n);
            if (stopWhenDone && scanner.Done())
                return ScanOutcome::Read;
            bytesRead += n;
            if (progress && bytesRead >= nextProgress) {
                nextProgress = bytesRead + kProgressStep;
                if (!progress(bytesRead, file.Size()))
                    return ScanOutcome::Cancelled;
            }
        }
    } catch (const IoError&) {
        return ScanOutcome::Unreadable;
    }
    scanner.Finish();
    return ScanOutcome::Read;
}

void ProblemLoader::Line(const LineReport& report)
{
    if (report.verdict != LineVerdict::Stored && report.verdict != LineVerdict::OutOfRange)
        return;
    // A line that fails only the range test writes the next free slot, as a stored one does.
    m_rows[static_cast<std::size_t>(m_count)]
        = { static_cast<std::int32_t>(report.left), static_cast<std::int32_t>(report.right), report.op };
    m_rangeOnly = report.verdict == LineVerdict::OutOfRange;
    if (!m_rangeOnly)
        m_count = report.problem;
}

void ProblemLoader::Apply() const
{
    const std::int32_t written = m_rangeOnly ? m_count + 1 : m_count;
    for (std::int32_t n = 1; n <= written; ++n) {
        const Row& row = m_rows[static_cast<std::size_t>(n - 1)];
        Problem& slot = user.problems[n];
        slot.left = row.left;
        slot.right = row.right;
        slot.op.assign(1, row.op);
        slot.firstTry = true;
    }
    user.count = m_count;
}

LoadOutcome LoadProblems(const ReadProgress& progress)
{
    ProblemLoader loader;
    switch (ScanProblemFile(user.problemFile, loader, true, progress)) {
    case ScanOutcome::Unreadable:
        return LoadOutcome::Unreadable;
    case ScanOutcome::Cancelled:
        return LoadOutcome::Cancelled;
    case ScanOutcome::Read:
        break;
    }
    if (loader.Count() == 0)
        return LoadOutcome::NoProblems;
    loader.Apply();
    return LoadOutcome::Loaded;
}

bool IsDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

bool IsOperator(const std::string& text) { return text == "+" || text == "-"; }

void ShuffleProblems()
{
    for (int i = user.count; i > 1; --i) {
        const int j = 1 + static_cast<int>(System().Draw(static_cast<std::uint32_t>(i)));
        Problem& a = user.problems[i];
        Problem& b = user.problems[j];
        std::swap(a.left, b.left);
        std::swap(a.right, b.right);
        std::swap(a.op, b.op);
    }
}
