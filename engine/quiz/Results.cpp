#include "engine/quiz/Results.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Format.h"
#include "engine/base/Platform.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/WaitingRuns.h"

#include <cerrno>
#include <stdexcept>
#include <vector>

ResultRow RowOf(int number, const Problem& problem, const std::string& separator)
{
    return { std::to_string(number), ProblemText(problem), std::to_string(ResultOf(problem)),
        std::string(problem.firstTry ? kFirstTryMark : kMissedMark), FormatSeconds(problem.seconds, separator) };
}

std::optional<RunToSend> BuildResults(ResultsView& view)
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
    if (!user.output)
        return std::nullopt;
    const LocalDateTime when = System().Now();
    if (user.classFolder.empty() || user.pupil.empty()) {
        WriteResultsFile(RunResultsFolder(user.classFolder, user.pupil), when, fileRows);
        return std::nullopt;
    }
    RunToSend run { user.classFolder, user.pupil, {}, when, ResultsFileBytes(fileRows) };
    try {
        run.kept = KeepRunHere(run.classFolder, run.pupil, when, run.bytes);
    } catch (const IoError&) {
        // This machine's disk refused it: the run goes to the share alone, and says so if that fails.
    }
    return run;
}

std::optional<std::string> SendRun(const RunToSend& run)
{
    if (!run.kept.empty())
        return SendWaitingRun({ AsFolder(run.classFolder), run.pupil, run.kept });
    return WriteResultsBytes(RunResultsFolder(run.classFolder, run.pupil), run.when, run.bytes);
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
    // A share that is not mounted leaves its mount point, an empty folder of this machine: a run
    // put there would never reach the class.
    if (!IsFolder(folder) && !StampOf(ClassListPath(classFolder)))
        throw IoError(ENOENT);
    MakeFolder(folder);
    // A pupil's folder that is a link out of the class would put the class's run in some other
    // folder (another class's, the system's): the run goes nowhere but the class folder.
    const std::string outside = OutsideTheClass(classFolder, folder);
    if (!outside.empty())
        throw OutsideClassError(folder, outside);
    return folder;
}

OutsideClassError::OutsideClassError(const std::string& folder, const std::string& leadsTo)
    : std::runtime_error("名前のフォルダー " + folder + " はクラスのフォルダーの外 " + leadsTo
        + " を指しているので、結果ファイルを書き込みません")
{
}
