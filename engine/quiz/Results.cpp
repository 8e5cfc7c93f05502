#include "engine/quiz/Results.h"

#include "engine/base/Folders.h"
#include "engine/base/Format.h"
#include "engine/base/Platform.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"

#include <vector>

ResultRow RowOf(int number, const Problem& problem, const std::string& separator)
{
    return { std::to_string(number), ProblemText(problem), std::to_string(ResultOf(problem)),
        std::string(problem.firstTry ? kFirstTryMark : kMissedMark), FormatSeconds(problem.seconds, separator) };
}

void BuildResults(ResultsView& view)
{
    view.ClearRows();
    const std::string separator = System().DecimalSeparator();
    std::vector<ResultRow> fileRows;
    for (int n = 1; n <= user.current - 1; ++n) {
        const ResultRow row = RowOf(n, user.problems[n], separator);
        view.AddRow(row.number, row.problem, row.answer, row.mark, row.time);
        // The file keeps "." whatever the locale: its fields are separated by commas.
        if (user.output)
            fileRows.push_back(RowOf(n, user.problems[n], "."));
    }
    // Written once the run is listed: a run must not vanish with its file.
    if (user.output)
        WriteResultsFile(RunResultsFolder(user.classFolder, user.pupil), System().Now(), fileRows);
}

std::string WhereRunResultsGo(const std::string& classFolder, const std::string& pupil)
{
    if (classFolder.empty() || pupil.empty())
        return System().ResultsFolder();
    return PupilFolder(classFolder, pupil);
}

std::string RunResultsFolder(const std::string& classFolder, const std::string& pupil)
{
    const std::string folder = WhereRunResultsGo(classFolder, pupil);
    if (classFolder.empty() || pupil.empty())
        return folder;
    MakeFolder(folder);
    return folder;
}
