#pragma once

#include "engine/records/Records.h"
#include "engine/records/ReportSource.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// The records as a workbook for a spreadsheet (.xlsx): a sheet with a row for each run and a sheet
// with a row for each problem answered, so that a teacher can take them elsewhere without the
// results files' problems turning into dates (12-5 read as the 5th of December).

// Why the workbook could not be made, other than a file that cannot be written: the library's own
// errors, in words.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a workbook holds.
struct WorkbookCounts {
    std::size_t pupils = 0; // with at least one run in it
    std::size_t runs = 0; // rows of the sheet of runs, those that do not count included
    std::size_t uncounted = 0; // of those, runs that cannot be read or are being written
    std::size_t answers = 0; // rows of the sheet of problems
};

// The sheets' names and their columns' headers in both notations.
inline constexpr NotationText kRunsSheet { "きろく", "記録" };
inline constexpr NotationText kAnswersSheet { "もんだいごと", "問題ごと" };
// Where the source has the practice's fluency: a row a pupil, their fluency score, its change since
// the week before, the facts of the set by stage, the set's size and the day it is told as of.
inline constexpr NotationText kFluencySheet { "すらすら", "すらすら" };
inline constexpr NotationText kFluencyColumns[]
    = { { "すらすらスコア", "すらすらスコア" }, { "せんしゅうからの かわりかた", "先週からの変化" },
          { "おぼえた もんだい", "覚えた問題" }, { "れんしゅうちゅう", "練習中" }, { "まだ", "まだ" },
          { "れんしゅうする もんだいの かず", "練習する問題の数" }, { "ひづけ", "日付" } };

// Writes the workbook of the source's pupils, each pupil's runs oldest first, with the headers in the
// notation chosen, and the sheet of the practice's fluency where the source has it. A run that counts in no figure
// keeps its row in the sheet of runs, its figures empty and the reason in the last column, and has no rows in the sheet
// of problems.
//
// The file at `path` (through its links) is replaced whole or not at all: the workbook is made in a
// folder of its own under the system's temporary folder and then copied over the path as ReplaceFile
// does, and that folder is removed whatever happens. Returns nothing when `progress` cancels (the
// path untouched). Raises IoError when the path cannot be written, WorkbookError when the workbook
// cannot be made.
std::optional<WorkbookCounts> WriteWorkbook(
    const std::string& path, const ReportSource& source, bool kanji, const RecordsProgress& progress = {});

// "3 人、記録 12 回、問題 240 問", with the runs that do not count where there are any: what a
// workbook holds, for the teacher.
std::string WorkbookCountsText(const WorkbookCounts& counts);
