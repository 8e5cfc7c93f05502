#pragma once

#include "engine/records/ClassSheet.h"
#include "engine/records/Records.h"
#include "engine/records/ReportSource.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// The records as a workbook for a spreadsheet (.xlsx): for a class a sheet with a row for each pupil
// as the class table has it, a sheet with a row for each run and a sheet with a row for each problem
// answered, so that a teacher can take them elsewhere without the results files' problems turning
// into dates (12-5 read as the 5th of December); where the teacher offers the pupils their own
// practice, a sheet of what each pupil knows of it.

// Why the workbook could not be made, other than a file that cannot be written: the library's own
// errors, in words.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a workbook holds.
struct WorkbookCounts {
    std::size_t chosen = 0; // the pupils of the source
    std::size_t pupils = 0; // of those, with at least one run in it
    std::size_t runs = 0; // rows of the sheet of runs, those that do not count included
    std::size_t uncounted = 0; // of those, runs that cannot be read or are being written
    std::size_t answers = 0; // rows of the sheet of problems
};

// Writes the workbook of the source's pupils, each pupil's runs oldest first, with the desk's headers
// (DeskWords.h). For a class (source.ofClass) the first sheet holds `rows`, a row for each of the
// source's pupils in its order, as the class table shows them, with the practice's fluency score
// where the source has it; after it, where the source has it, the sheet of the practice's fluency. A
// run that counts in no figure keeps its row in the sheet of runs, its figures empty and the reason in
// the last column, and has no rows in the sheet of problems.
//
// The file at `path` (through its links) is replaced whole or not at all: the workbook is made in a
// folder of its own under the system's temporary folder and then copied over the path as ReplaceFile
// does, and that folder is removed whatever happens. Returns nothing when `progress` cancels (the
// path untouched). Raises IoError when the path cannot be written, WorkbookError when the workbook
// cannot be made.
std::optional<WorkbookCounts> WriteWorkbook(const std::string& path, const ReportSource& source,
    const std::vector<PupilFigures>& rows, const RecordsProgress& progress = {});

// "3 人（記録のある人 2 人）、記録 12 回、問題 240 問", with the runs that do not count where there are
// any: what a workbook holds, for the teacher.
std::string WorkbookCountsText(const WorkbookCounts& counts);
