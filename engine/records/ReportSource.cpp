#include "engine/records/ReportSource.h"

#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/records/ClassRecords.h"
#include "engine/records/Period.h"

std::optional<ReportSource> ReadReportSource(
    const std::string& folder, const Period& period, const RecordsProgress& progress)
{
    // The records read a folder that cannot be listed as one without results: a report of nobody's
    // runs would pass for a true one.
    const ClassFolder found = ReadClassFolder(folder);
    if (found.error != 0)
        throw IoError(found.error);

    ReportSource source;
    source.title = FolderName(folder);
    source.period = period;
    source.ofClass = found.list.present;
    std::vector<PupilRecords> pupils;
    if (source.ofClass) {
        auto records = ReadClassRecords(found, progress);
        if (!records)
            return std::nullopt;
        pupils = std::move(records->pupils);
    } else {
        auto runs = ReadRecords(folder, progress);
        if (!runs)
            return std::nullopt;
        pupils.push_back({ source.title, true, std::move(*runs), {} });
    }
    for (PupilRecords& pupil : pupils)
        source.pupils.push_back({ std::move(pupil.name), RunsInPeriod(pupil.runs, period) });
    return source;
}
