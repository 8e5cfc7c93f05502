#include "engine/formats/ProblemFile.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::int64_t kMaxNumber = 2147483647;
constexpr unsigned char kCtrlZ = 26;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// What a byte is to the reader.
enum ByteClass : std::uint8_t { cOther, cDigit, cComma, cLf, cCr, cBlank, cTimes, cControl, cLead };

constexpr std::array<ByteClass, 256> kClassOf = [] {
    std::array<ByteClass, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = cControl;
    table[0x7F] = cControl;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = cDigit;
    table[','] = cComma;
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

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The hint a double-byte character gives; inOperator when it stands in field 2.
std::uint16_t PairHint(unsigned char lead, unsigned char trail, bool inOperator)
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
        return inOperator ? kHintTimesSign : 0;
    default:
        return 0;
    }
}

} // namespace

std::uint16_t HintOfCharacter(std::string_view character, bool inOperator)
{
    if (character.size() == 2)
        return PairHint(static_cast<unsigned char>(character[0]), static_cast<unsigned char>(character[1]), inOperator);
    if (character.size() != 1)
        return 0;
    switch (kClassOf[static_cast<unsigned char>(character[0])]) {
    case cBlank:
        return kHintBlank;
    case cTimes:
        return inOperator ? kHintTimesSign : 0;
    case cControl:
        return kHintControl;
    case cCr:
        return kHintLoneCr; // within a line, every CR is one
    default:
        return 0;
    }
}

void ProblemScanner::Field::AddDigit(unsigned char b)
{
    ++size;
    last = static_cast<char>(b);
    if (value <= kMaxNumber)
        value = value * 10 + (b - '0');
}

void ProblemScanner::Field::AddOther(unsigned char b)
{
    ++size;
    last = static_cast<char>(b);
    nonDigit = true;
}

ProblemScanner::ProblemScanner(LineSink& sink)
    : m_sink(sink)
{
}

// Every byte is judged on its own, in order; the line in hand is a local while the piece is read,
// and everything this calls is compiled into it, so that the line stays in registers.
[[gnu::flatten]] void ProblemScanner::Feed(const char* data, std::size_t size)
{
    if (size == 0)
        return;
    const char* p = data;
    const char* const end = data + size;
    Line line = m_line;
    const char* start = p; // where the line in hand starts in this piece
    bool reading = m_unread == LineVerdict::Stored;
    if (line.carried == 0) {
        reading = StartLine(*p);
    } else {
        if (line.crCarried && *p != '\n' && reading)
            line.hints |= kHintLoneCr;
        if (line.lead != 0 && IsCp932Trail(static_cast<unsigned char>(*p))) {
            line.hints |= PairHint(line.lead, static_cast<unsigned char>(*p), line.commas == 1);
            line.reading.AddOther(static_cast<unsigned char>(*p++));
        }
        line.lead = 0;
    }

    while (p < end) {
        if (!reading || line.commas > 2) {
            p = PassOver(line, p, end, reading); // to the line's LF: its verdict is settled
            if (p == end)
                break;
        }
        const auto b = static_cast<unsigned char>(*p);
        switch (kClassOf[b]) {
        case cLf:
            EndLine(line, start, p);
            line = {};
            start = p + 1;
            if (start < end)
                reading = StartLine(*start);
            break;
        case cCr:
            // Taken out of the line. One at the end of the piece is judged by what starts the next.
            if (p + 1 < end && p[1] != '\n')
                line.hints |= kHintLoneCr;
            break;
        case cComma:
            ++line.commas;
            if (line.field == 0 && line.reading.size == 0) {
                line.reading.AddOther(b); // a comma that starts the line stays in field 1
            } else {
                line.fields.Keep(line.field++, line.reading);
                line.reading = {};
            }
            break;
        case cLead:
            line.reading.AddOther(b);
            if (p + 1 == end) {
                line.lead = b;
            } else if (IsCp932Trail(static_cast<unsigned char>(p[1]))) {
                ++p;
                line.hints |= PairHint(b, static_cast<unsigned char>(*p), line.commas == 1);
                line.reading.AddOther(static_cast<unsigned char>(*p));
            }
            break;
        case cBlank:
            line.hints |= kHintBlank;
            line.reading.AddOther(b);
            break;
        case cTimes:
            if (line.commas == 1)
                line.hints |= kHintTimesSign;
            line.reading.AddOther(b);
            break;
        case cControl:
            line.hints |= kHintControl;
            line.reading.AddOther(b);
            break;
        case cDigit: // and the digits after it
            line.reading.AddDigit(b);
            while (p + 1 < end && IsDigit(static_cast<unsigned char>(p[1])))
                line.reading.AddDigit(static_cast<unsigned char>(*++p));
            break;
        default:
            line.reading.AddOther(b);
            break;
        }
        ++p;
    }

    // What this piece holds of a line that goes on in the next.
    if (start < end) {
        const auto size = static_cast<std::size_t>(end - start);
        const std::size_t head = std::min(size, m_head.size() - m_headSize);
        std::memcpy(m_head.data() + m_headSize, start, head);
        m_headSize += head;
        line.carried += size;
        line.crCarried = end[-1] == '\r';
    }
    m_line = line;
}

void ProblemScanner::Finish()
{
    if (m_line.carried == 0)
        return;
    // The end of the bytes ends the last line as an LF would; a CR just before it stays in the line.
    if (m_line.crCarried && m_unread == LineVerdict::Stored)
        m_line.hints |= kHintLoneCr;
    m_line.crCarried = false;
    const char lf = '\n';
    Feed(&lf, 1);
}

// Whether the line that starts with this byte is read: not once reading has stopped, nor from a
// line that starts with Ctrl-Z, the end mark of old files.
bool ProblemScanner::StartLine(unsigned char first)
{
    if (m_unread == LineVerdict::Stored && first == kCtrlZ)
        m_unread = LineVerdict::AfterEndMark;
    return m_unread == LineVerdict::Stored;
}

// Finds the line's LF (or the end of the piece) past bytes that cannot change its verdict, noting
// only a lone CR on the way when the line is read.
const char* ProblemScanner::PassOver(Line& line, const char* p, const char* end, bool reading) const
{
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
    // The CR just before the stop is either the CR of CR LF or one that the next piece judges.
    for (const char* q = p; reading && q + 1 < stop; ++q) {
        if (*q == '\r')
            line.hints |= kHintLoneCr;
    }
    return stop;
}

// The first rule that the line breaks, in the order of the reading rules; Stored when it keeps them
// all, which the numbers then decide.
LineVerdict ProblemScanner::Verdict(const Line& line)
{
    const Fields& f = line.fields;
    if (line.commas != 2)
        return LineVerdict::CommaCount;
    if (!f.leftNumber)
        return LineVerdict::LeftNotDigits;
    if (!f.rightNumber)
        return LineVerdict::RightNotDigits;
    if (f.op == 0)
        return LineVerdict::NotOperator;
    if (f.left > kMaxNumber || f.right > kMaxNumber)
        return LineVerdict::TooLarge;
    return LineVerdict::Stored;
}

// Reports the line that ends at the LF at `lf` and began at `start` in this piece, or earlier.
void ProblemScanner::EndLine(Line& line, const char* start, const char* lf)
{
    const auto inPiece = static_cast<std::uint64_t>(lf - start);
    const bool crLf = inPiece == 0 ? line.crCarried : lf[-1] == '\r';
    LineReport r;
    r.number = m_number++;
    r.length = line.carried + inPiece - (crLf ? 1 : 0);
    if (line.carried == 0) {
        r.head = std::string_view(start, std::min<std::uint64_t>(r.length, LineReport::kHeadBytes));
    } else {
        const std::size_t head = std::min<std::size_t>(inPiece, m_head.size() - m_headSize);
        std::memcpy(m_head.data() + m_headSize, start, head);
        r.head = std::string_view(m_head.data(), std::min<std::uint64_t>(r.length, m_headSize + head));
        m_headSize = 0;
    }
    if (m_unread != LineVerdict::Stored) {
        r.verdict = m_unread;
    } else if (r.length == 0) {
        r.verdict = LineVerdict::Empty;
    } else {
        line.fields.Keep(line.field, line.reading);
        r.hints = line.hints;
        if (r.number == 1 && r.head.starts_with(kUtf8Bom))
            r.hints |= kHintBom;
        r.verdict = Verdict(line);
        if (r.verdict == LineVerdict::Stored) {
            r.left = line.fields.left;
            r.right = line.fields.right;
            r.op = line.fields.op;
            r.result = r.op == '+' ? r.left + r.right : r.left - r.right;
            if (r.result < 0 || r.result > 10)
                r.verdict = LineVerdict::OutOfRange;
        }
        if (r.verdict == LineVerdict::Stored) {
            r.problem = ++m_stored;
            if (m_stored == kMaxProblems)
                m_unread = LineVerdict::AfterLimit;
        }
    }
    m_sink.Line(r);
}

namespace {

constexpr std::size_t kReadBufferSize = 128 * 1024;
constexpr std::uint64_t kProgressStep = 4u << 20;

} // namespace

ScanResult ScanProblemFile(const std::string& path, LineSink& sink, bool stopWhenDone, const ReadProgress& progress)
{
    // Any size: a long read shows its progress and can be cancelled instead.
    InputFile file(path, std::numeric_limits<std::uint64_t>::max());
    if (file.GetState() != InputFile::State::Open)
        return { ScanOutcome::Unreadable, UnreadableText(file) };
    const std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
    ProblemScanner scanner(sink);
    std::uint64_t bytesRead = 0;
    std::uint64_t nextProgress = kProgressStep;
    try {
        while (const std::size_t n = file.Read(buffer.get(), kReadBufferSize)) {
            scanner.Feed(buffer.get(), n);
            if (stopWhenDone && scanner.Done())
                return {};
            bytesRead += n;
            if (progress && bytesRead >= nextProgress) {
                nextProgress = bytesRead + kProgressStep;
                if (!progress(bytesRead, file.Size()))
                    return { ScanOutcome::Cancelled, {} };
            }
        }
    } catch (const IoError&) {
        return { ScanOutcome::Unreadable, UnreadableText(file) };
    }
    scanner.Finish();
    return {};
}
