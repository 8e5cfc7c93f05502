#pragma once

#include "engine/base/Folders.h"
#include "engine/formats/PracticeFile.h"
#include "engine/records/FluencySheet.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What a report handed on covers, a printed page per pupil or a workbook: the pupils chosen, each
// with their runs in a period.

struct ReportPupil {
    std::string name; // the name in the class list, or the folder's name
    std::vector<RunPtr> runs; // the runs in the period, newest first, those that cannot be counted included
};

struct ReportSource {
    bool ofClass = false; // a class (a page of the class before the pupils' pages), or one pupil's folder
    std::string title; // the class folder's name, or the results folder's
    Period period;
    std::vector<ReportPupil> pupils;
    // Where the teacher offers the pupils their own practice: what the records say of each pupil's
    // facts of its set (over all their runs, as of the period's end), in the pupils' order; none
    // otherwise, and then nothing of the practice shows.
    std::shared_ptr<const FluencySheet> fluency;
};

// The days a report covers: its period's, an end the period leaves open at the first or the last
// run of any of its pupils; nothing where it leaves an end open and nobody has a run. Every page says
// it, and each pupil's chart spans it.
std::optional<DaySpan> ReportDays(const ReportSource& source);
// Those days as the teacher reads them: "2024/03/02 〜 2024/03/05", or "全部" for every run of nobody.
std::string ReportDaysText(const ReportSource& source);
// How many pupils a report or a workbook is of, the pupils chosen and those of them with a run in the
// period, said alike by the window and the commands: "3 人（記録のある人 2 人）".
std::string PupilsText(std::size_t chosen, std::size_t withRuns);
std::string PupilsText(const ReportSource& source);

// A class folder whose class list is there but cannot be read: a report of the folders alone would
// leave out the pupils without runs and name nobody as the list does. Says which file and why.
class ClassListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a class folder, one that holds a class list (every pupil of its list in its order, then the
// folders of results with no name in it, as the records window shows them), or a results folder
// (one pupil, named after the folder, FolderName), keeping the runs in the period. Throws IoError
// when the folder cannot be listed, ClassListError when its class list cannot be read; nothing when
// cancelled. With a practice's setup, the source's fluency is figured as of the period's end
// (FluencyDay, today from the platform).
std::optional<ReportSource> ReadReportSource(const std::string& folder, const Period& period,
    const RecordsProgress& progress = {}, const PracticeSetup* practice = nullptr);
