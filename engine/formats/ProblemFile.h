#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What became of one line of a problem file. The reasons for a skip are tested in the order of the
// reading rules (comma count, field 1, field 3, operator), then the size of the numbers, then the
// result; the first that fails is the verdict.
enum class LineVerdict : std::uint8_t {
    Stored, // stored as problem `problem`
    Empty, // nothing on the line once its line end is removed: not counted as skipped
    CommaCount, // not exactly two commas
    LeftNotDigits, // field 1 is not one or more ASCII digits (a line starting with a comma lands here)
    RightNotDigits, // field 3 likewise
    NotOperator, // field 2 is not exactly "+" or "-"
    TooLarge, // a number above 2147483647: the line is skipped and reading goes on
    OutOfRange, // a result below 0 or above 10 (`result` holds it)
    AfterEndMark, // the line that starts with Ctrl-Z, and every line after it: never read
    AfterLimit, // a line after the 500th stored problem: never read
};

// Notes beside a verdict, for the mistakes people make when they write a problem file by hand.
// Bytes are those of code page 932. Several may be set; a line whose verdict is settled before its
// end (a third comma) is only looked at further for a lone CR.
enum LineHint : std::uint16_t {
    kHintFullWidthDigit = 1, // ０ to ９ (0x82 0x4F to 0x58)
    kHintFullWidthComma = 2, // ， (0x81 0x43) or 、 (0x81 0x41)
    kHintBlank = 4, // space, tab or full-width space (0x81 0x40)
    kHintTimesSign = 8, // x, X, * or × (0x81 0x7E) in field 2, where the operator stands
    kHintFullWidthSign = 16, // ＋ (0x81 0x7B) or － (0x81 0x7C)
    kHintBom = 32, // the first line starts with the UTF-8 byte order mark EF BB BF
    kHintLoneCr = 64, // a CR that does not end the line (a file saved with CR line ends)
    kHintControl = 128, // any other control byte: NUL, a Ctrl-Z inside the line, DEL...
};

// The hint one character of a line gives by itself, as the reader judges it: its one or two bytes in
// code page 932, `inOperator` where it stands in field 2. Which characters of a line the check marks.
std::uint16_t HintOfCharacter(std::string_view character, bool inOperator);

struct LineReport {
    static constexpr std::size_t kHeadBytes = 256;

    std::int64_t number = 0; // from 1
    // The line's first bytes (at most kHeadBytes), as they stand in the file: lone CRs included,
    // the line end (LF or CR LF) excluded. Valid only during the call that receives the report.
    std::string_view head;
    std::uint64_t length = 0; // of the whole line, line end excluded
    LineVerdict verdict = LineVerdict::Empty;
    std::uint16_t hints = 0;
    std::int32_t problem = 0; // N for Stored, else 0
    // For Stored and OutOfRange only.
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int64_t result = 0;
    char op = 0;
};

class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Line(const LineReport& report) = 0;
};

// Reads the bytes of a problem file, fed in pieces of any size, and reports every line with its
// verdict: the same reports for any way of cutting the same bytes, since every byte is judged on
// its own, in order. Memory stays the same for any line length and any file size.
class ProblemScanner {
public:
    static constexpr std::int32_t kMaxProblems = 500;

    explicit ProblemScanner(LineSink& sink);
    void Feed(const char* data, std::size_t size);
    // The end of the bytes: a last line without a line end is reported like the others.
    void Finish();
    // Nothing more can be stored: 500 problems have been, or a line started with Ctrl-Z. The lines
    // that follow are still reported, as never read, to whoever keeps feeding.
    bool Done() const { return m_unread != LineVerdict::Stored; }

private:
    // The field being read.
    struct Field {
        std::uint64_t size = 0;
        bool nonDigit = false; // a byte other than an ASCII digit
        char last = 0; // its last byte: the whole field when it has one
        std::int64_t value = 0; // stops growing once above 2147483647

        void AddDigit(unsigned char b);
        void AddOther(unsigned char b);
    };
    // What the fields read to their end came to.
    struct Fields {
        bool leftNumber = false;
        bool rightNumber = false;
        char op = 0; // '+' or '-' when field 2 is exactly that
        std::int64_t left = 0;
        std::int64_t right = 0;

        void Keep(std::int32_t number, const Field& field)
        {
            const bool isNumber = field.size > 0 && !field.nonDigit;
            if (number == 0) {
                leftNumber = isNumber;
                left = field.value;
            } else if (number == 1) {
                op = field.size == 1 && (field.last == '+' || field.last == '-') ? field.last : 0;
            } else if (number == 2) {
                rightNumber = isNumber;
                right = field.value;
            }
        }
    };
    // The line in hand, as far as the pieces fed so far hold it.
    struct Line {
        std::uint64_t carried = 0; // its bytes in earlier pieces
        bool crCarried = false; // the last of them is a CR, which an LF at the start of the next piece ends
        std::uint8_t lead = 0; // the first byte of a double-byte character cut by the end of a piece
        std::int32_t commas = 0;
        std::int32_t field = 0; // 0 to 2, and 3 past a third comma
        Field reading;
        Fields fields;
        std::uint16_t hints = 0;
    };

    bool StartLine(unsigned char first);
    const char* PassOver(Line& line, const char* p, const char* end, bool reading) const;
    void EndLine(Line& line, const char* start, const char* lf);
    static LineVerdict Verdict(const Line& line);

    LineSink& m_sink;
    // Set once reading stops: AfterEndMark or AfterLimit for every later line; Stored while reading.
    LineVerdict m_unread = LineVerdict::Stored;
    std::int32_t m_stored = 0;
    std::int64_t m_number = 1; // of the line in hand
    Line m_line;
    // The first bytes of a line that began in an earlier piece.
    std::size_t m_headSize = 0;
    std::array<char, LineReport::kHeadBytes> m_head {};
};

// Called every few MiB of a long read with the bytes read so far and the file's size; returning
// false cancels the read.
using ReadProgress = std::function<bool(std::uint64_t bytesRead, std::uint64_t fileSize)>;

enum class ScanOutcome { Read, Unreadable, Cancelled };

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::Read;
    std::string why; // for Unreadable: why, in plain Japanese (UnreadableText)
};

// Scans the regular file at the path (anything else is Unreadable, and a FIFO never blocks).
// With stopWhenDone the reading ends once the scanner is Done; else every line is reported. After
// a read error or a cancel the lines reported so far stay reported; the line in hand is not.
ScanResult ScanProblemFile(
    const std::string& path, LineSink& sink, bool stopWhenDone, const ReadProgress& progress = {});
