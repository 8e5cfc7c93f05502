#pragma once

#include "engine/formats/ClassList.h"
#include "engine/records/Records.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The runs of every pupil of a class folder. What they come to over a period is in ClassSheet.h.

// The runs of one pupil: the folder of the class list's name, or a folder of results that has no
// name in the list (a pupil taken off it, a name written another way), never left out.
struct PupilRecords {
    std::string name; // the name in the list, or the folder's name
    bool listed = true;
    std::vector<RunPtr> runs; // newest first
    // Where the pupil's folder leads when it is a link out of the class folder (ClassPupil::outside):
    // its runs are read as the class's, but no new run is written there (RunResultsFolder).
    std::string outside = {};
    // The errno when the pupil's folder is there but could not be listed; 0 when it was, or when
    // the pupil has no folder yet.
    int folderError = 0;
};

struct ClassRecords {
    // The pupils of the class list in its order (with or without runs), then the folders that hold
    // results files without a name in the list, by their names.
    std::vector<PupilRecords> pupils;
    // Why the class list could not be read, or "".
    std::string listError;
    // The errno when the class folder cannot be reached: it could not be listed, or no longer could
    // once a folder or a file in it failed (the share went away during the read); 0 when it answered.
    // The pupils then have what could be read, and nothing says they have no runs.
    int folderError = 0;
};

// Reads the class folder (ReadClassFolder) and then the results files of every pupil's folder, with
// progress over all the files together; nothing when cancelled. A class folder that cannot be
// listed gives its list's pupils with no runs read, and its errno.
std::optional<ClassRecords> ReadClassRecords(
    const std::string& classFolder, const RecordsProgress& progress = {}, RecordsCache* cache = nullptr);
// The same for a class folder already read.
std::optional<ClassRecords> ReadClassRecords(
    const ClassFolder& classFolder, const RecordsProgress& progress = {}, RecordsCache* cache = nullptr);
