#pragma once

#include "engine/formats/ResultsFile.h"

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

// Lists problems 1 to user.current - 1 on the view and then, when user.output is on, writes them
// to a new results file in the run's folder (RunResultsFolder of the class and pupil in the quiz
// state; WriteResultsFile). Raises IoError when the file
// cannot be created, written or closed; the run's rows are all listed by then, and no file is left.
void BuildResults(ResultsView& view);

// The row of problem `number`, its time with the separator given.
struct Problem;
ResultRow RowOf(int number, const Problem& problem, const std::string& separator);

// Where a run's results file goes: the pupil's folder, <classFolder>/<pupil>/, when a class is set
// up and a pupil chosen; otherwise the results folder of the layout.
std::string WhereRunResultsGo(const std::string& classFolder, const std::string& pupil);
// The same folder, made when it is a pupil's and not there yet. Raises IoError when it cannot be made,
// and OutsideClassError when the pupil's folder is a link that leads out of the class folder.
std::string RunResultsFolder(const std::string& classFolder, const std::string& pupil);

// A pupil's folder that leads out of the class folder, said with both folders.
class OutsideClassError : public std::runtime_error {
public:
    OutsideClassError(const std::string& folder, const std::string& leadsTo);
};
