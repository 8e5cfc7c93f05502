#include "engine/Results.h"

#include "engine/Cp932.h"
#include "engine/FileIo.h"
#include "engine/Format.h"
#include "engine/Platform.h"
#include "engine/QuizState.h"

#include <cerrno>
#include <memory>
#include <optional>

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kHeader = "回数,問題,答え,結果,時間";

std::string TwoDigits(int n)
{
    const std::string text = std::to_string(n);
    return text.size() == 1 ? "0" + text : text;
}

// Creates the results file under a name that nothing holds yet, never replacing a file.
std::unique_ptr<OutputFile> CreateResultsFile()
{
    const std::string base = System().ResultsFolder() + "kekka" + ResultsStamp(System().Now());
    for (int n = 1;; ++n) {
        const std::string path = base + (n == 1 ? "" : "_" + std::to_string(n)) + ".csv";
        try {
            return std::make_unique<OutputFile>(path, OutputFile::Mode::CreateNew);
        } catch (const IoError& e) {
            if (e.Errno() != EEXIST)
                throw;
        }
    }
}

std::string Cp932Line(const std::string& utf8)
{
    // Every text of the table (digits, signs, the marks, the kanji header) has a code page 932 form.
    return Utf8ToCp932(utf8).value() + kCrLf;
}

} // namespace

ResultRow RowOf(int number, const Problem& problem, const std::string& separator)
{
    return { std::to_string(number), ProblemText(problem), std::to_string(ResultOf(problem)),
        problem.firstTry ? "○" : "×", FormatSeconds(problem.seconds, separator) };
}

std::string FileLine(const ResultRow& row)
{
    return row.number + "," + row.problem + "," + row.answer + "," + row.mark + "," + row.time;
}

std::string ResultsStamp(const LocalDateTime& when)
{
    return std::to_string(when.year) + TwoDigits(when.month) + TwoDigits(when.day) + TwoDigits(when.hour)
        + TwoDigits(when.minute) + TwoDigits(when.second);
}

void BuildResults(ResultsView& view)
{
    std::unique_ptr<OutputFile> file;
    std::optional<IoError> notCreated;
    if (user.output) {
        try {
            file = CreateResultsFile();
            file->Write(Cp932Line(kHeader));
        } catch (const IoError& e) {
            notCreated = e; // reported once the run is listed: a run must not vanish with its file
        }
    }
    view.ClearRows();

    const std::string separator = System().DecimalSeparator();
    for (int n = 1; n <= user.current - 1; ++n) {
        const ResultRow row = RowOf(n, user.problems[n], separator);
        view.AddRow(row.number, row.problem, row.answer, row.mark, row.time);
        // The file keeps "." whatever the locale: its fields are separated by commas.
        if (file)
            file->Write(Cp932Line(FileLine(RowOf(n, user.problems[n], "."))));
    }
    if (file)
        file->Close();
    if (notCreated)
        throw *notCreated;
}
