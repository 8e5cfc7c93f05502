#include "engine/formats/ProblemCheck.h"

#include "engine/base/Cp932.h"

#include <algorithm>

namespace {

// The hints in the order they are worded: how the file was saved first (it spoils every line),
// then the characters typed.
struct HintText {
    std::uint16_t bit;
    const char* text;
};
constexpr HintText kHintTexts[] = {
    { kHintBom, "ファイルの先頭に BOM があります（BOM なしの Shift-JIS で保存します）" },
    { kHintLoneCr, "改行が CR だけです（CR LF か LF の改行で保存します）" },
    { kHintFullWidthDigit, "全角の数字があります（半角の 0〜9 で書きます）" },
    { kHintFullWidthComma, "全角の「，」か「、」があります（半角の , で区切ります）" },
    { kHintFullWidthSign, "全角の ＋ か － があります（半角の + か - で書きます）" },
    { kHintTimesSign, "x や × は使えません（+ か - で書きます）" },
    { kHintBlank, "空白があります（空白は入れません）" },
    { kHintControl, "見えない制御文字があります" },
};

std::string ReasonText(const LineReport& r)
{
    if (r.length == 0)
        return "空の行"; // after the end mark too: nothing there to skip
    switch (r.verdict) {
    case LineVerdict::Stored:
        return "出題 " + std::to_string(r.problem);
    case LineVerdict::Empty:
        return "空の行";
    case LineVerdict::CommaCount:
        return "カンマ（,）で3つに区切られていません";
    case LineVerdict::LeftNotDigits:
        return "1つ目の数が半角の数字だけではありません";
    case LineVerdict::RightNotDigits:
        return "2つ目の数が半角の数字だけではありません";
    case LineVerdict::NotOperator:
        return "まん中が + でも - でもありません";
    case LineVerdict::TooLarge:
        return "数が大きすぎます（2147483647 まで）";
    case LineVerdict::OutOfRange:
        return "こたえが " + std::to_string(r.result)
            + (r.result > 10 ? " で、10 より大きくなります" : " で、0 より小さくなります");
    case LineVerdict::AfterEndMark:
        return "ファイルの終わりの印（Ctrl-Z）から後は読みません";
    case LineVerdict::AfterLimit:
        return "500 問を超えた後の行は読みません";
    }
    return {};
}

bool IsSkipped(const LineReport& r)
{
    return r.length > 0 && r.verdict != LineVerdict::Stored && r.verdict != LineVerdict::Empty;
}

// The UTF-8 picture of a control byte.
void AppendControl(std::string& out, unsigned char b)
{
    if (b == '\t') {
        out += "·";
    } else if (b == 0x7F) {
        out += "\xE2\x90\xA1"; // ␡
    } else {
        // U+2400 + b: ␀, ␍, ␚ ...
        out += "\xE2\x90";
        out += static_cast<char>(0x80 + b);
    }
}

void AppendCp932(std::string& out, std::string_view bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Most lines are plain ASCII, which needs no converter.
    out += ascii ? std::string(bytes) : Cp932ToUtf8(std::string(bytes));
}

} // namespace

std::string VerdictText(const LineReport& report)
{
    std::string text = ReasonText(report);
    for (const HintText& hint : kHintTexts) {
        if ((report.hints & hint.bit) != 0)
            text += std::string("。") + hint.text;
    }
    return text;
}

std::string_view LineMark(const LineReport& report) { return IsSkipped(report) ? "×" : ""; }

std::string VisibleText(const LineReport& report, std::vector<TextSpan>* marks)
{
    std::string_view head = report.head;
    std::string out;
    if (marks != nullptr)
        marks->clear();
    if ((report.hints & kHintBom) != 0 && head.starts_with("\xEF\xBB\xBF")) {
        out += "[BOM]";
        if (marks != nullptr)
            marks->push_back({ 0, out.size() });
        head.remove_prefix(3);
    }
    const bool cut = report.length > report.head.size();
    std::size_t run = 0; // start of the bytes not yet converted
    int commas = 0; // as the reader counts them: it judges no character after the third but a CR
    for (std::size_t i = 0; i < head.size(); ++i) {
        const auto b = static_cast<unsigned char>(head[i]);
        std::size_t bytes = 1;
        if (IsCp932Lead(b)) {
            if (i + 1 == head.size() && cut) {
                head.remove_suffix(1); // the character's second byte lies past the head
                break;
            }
            // A lead byte before a control byte is a broken character, and the control is shown.
            if (i + 1 < head.size() && IsCp932Trail(static_cast<unsigned char>(head[i + 1])))
                bytes = 2;
        }
        // A marked character is converted by itself, marks wanted or not, so that bytes the
        // converter reads another way than the reader (a pair it cannot map) show the same both ways.
        const std::string_view character = head.substr(i, bytes);
        const std::uint16_t hint = HintOfCharacter(character, commas == 1) & report.hints;
        const bool marked = hint != 0 && (commas <= 2 || hint == kHintLoneCr);
        const bool control = bytes == 1 && (b < 0x20 || b == 0x7F);
        commas += b == ',' ? 1 : 0;
        if (marked || control) {
            AppendCp932(out, head.substr(run, i - run));
            const std::size_t begin = out.size();
            if (control)
                AppendControl(out, b);
            else
                AppendCp932(out, character);
            if (marked && marks != nullptr)
                marks->push_back({ begin, out.size() });
            run = i + bytes;
        }
        i += bytes - 1;
    }
    if (run < head.size())
        AppendCp932(out, head.substr(run));
    if (cut)
        out += "…";
    return out;
}

void CheckTally::Add(const LineReport& report)
{
    ++lines;
    if (report.verdict == LineVerdict::Stored)
        problems = report.problem;
    else if (IsSkipped(report))
        ++skipped;
}

std::string TallyText(const CheckTally& tally)
{
    std::string text
        = "問題 " + std::to_string(tally.problems) + " 問 / 読み飛ばし " + std::to_string(tally.skipped) + " 行";
    if (tally.problems == 0)
        text += "。正しい問題が 1 問もないので、スタートできません";
    return text;
}

std::string CheckSummary(const ScanResult& scan, const CheckTally& tally)
{
    return scan.outcome == ScanOutcome::Read ? TallyText(tally) : "読み込めません: " + scan.why;
}

CheckCollector::CheckCollector(std::size_t limit)
    : m_limit(limit)
{
}

void CheckCollector::Line(const LineReport& report)
{
    m_tally.Add(report);
    if (m_lines.size() < m_limit) {
        CheckedLine line { report.number, std::string(LineMark(report)), {}, {}, VerdictText(report),
            IsSkipped(report) };
        line.text = VisibleText(report, &line.marks);
        m_lines.push_back(std::move(line));
    }
}

namespace {

// Writes each line as it is read, so that a file of any size costs no memory.
class ReportWriter : public LineSink {
public:
    ReportWriter(std::ostream& out, bool skippedOnly)
        : m_out(out)
        , m_skippedOnly(skippedOnly)
    {
    }
    void Line(const LineReport& report) override
    {
        m_tally.Add(report);
        if (m_skippedOnly && !IsSkipped(report))
            return;
        m_out << report.number << '\t' << LineMark(report) << '\t' << VisibleText(report) << '\t' << VerdictText(report)
              << '\n';
    }
    const CheckTally& Tally() const { return m_tally; }

private:
    std::ostream& m_out;
    bool m_skippedOnly;
    CheckTally m_tally;
};

} // namespace

int CheckProblemFiles(const std::vector<std::string>& paths, std::ostream& out, bool skippedOnly)
{
    int worst = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out << (i == 0 ? "" : "\n") << "ファイル: " << paths[i] << '\n';
        ReportWriter writer(out, skippedOnly);
        const ScanResult scan = ScanProblemFile(paths[i], writer, false);
        out << CheckSummary(scan, writer.Tally()) << '\n';
        if (scan.outcome != ScanOutcome::Read)
            worst = 2;
        else if (writer.Tally().skipped > 0 || writer.Tally().problems == 0)
            worst = std::max(worst, 1);
    }
    out.flush();
    return worst;
}
