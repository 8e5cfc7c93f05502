#pragma once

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

// Lists problems 1 to user.current - 1 on the view and, when user.output is on, writes them to a
// new results file in the results folder: kekka<stamp>.csv, or kekka<stamp>_2.csv and so on when
// that name is taken. Raises IoError when the file cannot be created, written or closed. A file that
// cannot be created is reported after the run's rows are listed; one that fails part-way stops the
// list at the row whose line failed.
void BuildResults(ResultsView& view);

// One row of the report: the five texts of the list's columns and of a line of the results file.
struct Problem;
struct ResultRow {
    std::string number; // 1, 2, 3 ...
    std::string problem; // 3+4
    std::string answer; // 7
    std::string mark; // ○ for the first try, × after a wrong press
    std::string time; // seconds in the pattern "0.0", with the separator given
};
ResultRow RowOf(int number, const Problem& problem, const std::string& separator);

// The row as a line of the results file (without its line end): the five texts joined by ",".
std::string FileLine(const ResultRow& row);

// "20240309140507" for 9 March 2024, 14:05:07.
struct LocalDateTime;
std::string ResultsStamp(const LocalDateTime& when);
