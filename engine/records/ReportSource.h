#pragma once

#include "engine/base/Folders.h"
#include "engine/formats/PracticeFile.h"
#include "engine/records/FluencySheet.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"

#include <memory>
#include <optional>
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

// Reads a class folder, one that holds a class list (every pupil of its list in its order, then the
// folders of results with no name in it, as the records window shows them), or a results folder
// (one pupil, named after the folder, FolderName), keeping the runs in the period. Throws IoError
// when the folder cannot be listed; nothing when cancelled. With a practice's setup, the source's
// fluency is figured as of the period's end (FluencyDay, today from the platform).
std::optional<ReportSource> ReadReportSource(const std::string& folder, const Period& period,
    const RecordsProgress& progress = {}, const PracticeSetup* practice = nullptr);
