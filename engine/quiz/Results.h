#pragma once

#include "engine/formats/ResultsFile.h"

#include <optional>
#include <stdexcept>
#include <string>

// The results list as the report sees it.
class ResultsView {
public:
    virtual ~ResultsView() = default;
    virtual void ClearRows() = 0;
    virtual void AddRow(const std::string& number, const std::string& problem, const std::string& answer,
        const std::string& mark, const std::string& time)
        = 0;
};

// A run of a class's pupil, on its way to the pupil's folder.
struct RunToSend {
    std::string classFolder;
    std::string pupil;
    std::string kept; // its file on this machine (KeepRunHere); empty when it could not be kept there
    LocalDateTime when;
    std::string bytes; // the results file's bytes
};

// Lists problems 1 to user.current - 1 on the view and then, when user.output is on, writes them.
// Without a class (or without a pupil chosen): to a new results file in the results folder
// (WriteResultsFile); raises IoError when the file cannot be created, written or closed; the run's
// rows are all listed by then, and no file is left. With a class and a pupil: the run is kept whole
// on this machine first (KeepRunHere), and given back to be sent to the pupil's folder off the GUI
// thread (SendRun), since the class folder may be a share that stalls; it raises nothing then.
std::optional<RunToSend> BuildResults(ResultsView& view);

// Puts the run into its pupil's folder: the run kept on this machine (SendWaitingRun), or, where
// none could be kept, its bytes as a new results file there. Returns the file's path there, or
// nothing when another sender has it. Raises IoError when the class folder cannot take it; a run
// kept here then waits for the next time the class folder is reached (SendWaitingRuns).
std::optional<std::string> SendRun(const RunToSend& run);

// The row of problem `number`, its time with the separator given.
struct Problem;
ResultRow RowOf(int number, const Problem& problem, const std::string& separator);

// Where a run's results file goes: the pupil's folder, <classFolder>/<pupil>/, when a class is set
// up and a pupil chosen; otherwise the results folder of the layout.
std::string WhereRunResultsGo(const std::string& classFolder, const std::string& pupil);
// The same folder, made when it is a pupil's and not there yet. Raises IoError when it cannot be made,
// and (ENOENT) when neither it nor the class list is there: the class folder is then a share's mount
// point without the share; OutsideClassError when the pupil's folder is a link that leads out of the
// class folder.
std::string RunResultsFolder(const std::string& classFolder, const std::string& pupil);

// A pupil's folder that leads out of the class folder, said with both folders.
class OutsideClassError : public std::runtime_error {
public:
    OutsideClassError(const std::string& folder, const std::string& leadsTo);
};
