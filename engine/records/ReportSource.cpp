/*
 * Turns a folder of results into the pupils and runs that a report covers, and puts that cover
 * into words. ReadReportSource takes a class folder or one pupil's folder, brings both to the same
 * list of pupils, figures the fluency from it where a practice is given, and then cuts the runs to
 * the period. The functions after it work on the finished source alone and read no files.
 */
#include "engine/records/ReportSource.h"

#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/records/ClassRecords.h"
#include "engine/records/DeskWords.h"
#include "engine/records/Period.h"

#include <algorithm>

std::optional<ReportSource> ReadReportSource(
    const std::string& folder, const Period& period, const RecordsProgress& progress, const PracticeSetup* practice)
{
    // The records read a folder that cannot be listed as one without results: a report of nobody's
    // runs would pass for a true one.
    const ClassFolder found = ReadClassFolder(folder);
    if (found.error != 0)
        throw IoError(found.error);
    // A folder with no class list passes here and is read as one pupil's results below; a list
    // that is present but has an error stops the read.
    if (found.list.present && !found.list.error.empty())
        throw ClassListError(ClassListPath(folder) + " を読めません（" + found.list.error + "）");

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
    if (practice != nullptr) {
        std::vector<std::vector<RunPtr>> runs;
        for (const PupilRecords& pupil : pupils)
            runs.push_back(pupil.runs);
        // Given each pupil's runs before the cut to the period below, one entry a pupil in order,
        // so that entry i of the sheet belongs to pupil i of the source.
        source.fluency = std::make_shared<const FluencySheet>(
            FluencySheetOf(runs, *practice, FluencyDay(period, DayOf(System().Now()))));
    }
    for (PupilRecords& pupil : pupils)
        source.pupils.push_back({ std::move(pupil.name), RunsInPeriod(pupil.runs, period) });
    return source;
}

std::optional<DaySpan> ReportDays(const ReportSource& source)
{
    std::optional<DaySpan> runs;
    for (const ReportPupil& pupil : source.pupils)
        runs = Joined(runs, DaysOfRuns(pupil.runs));
    return SpanOf(source.period, runs);
}

std::string ReportDaysText(const ReportSource& source)
{
    const std::optional<DaySpan> days = ReportDays(source);
    return days ? DayText(days->first) + " 〜 " + DayText(days->last) : kAllRunsWord;
}

std::string PupilsText(std::size_t chosen, std::size_t withRuns)
{
    return std::to_string(chosen) + " 人（" + kRecordsWord + "のある人 " + std::to_string(withRuns) + " 人）";
}

std::string PupilsText(const ReportSource& source)
{
    // A pupil whose runs all fall outside the period is still among the chosen, but not counted
    // here.
    const auto withRuns = std::count_if(
        source.pupils.begin(), source.pupils.end(), [](const ReportPupil& pupil) { return !pupil.runs.empty(); });
    return PupilsText(source.pupils.size(), static_cast<std::size_t>(withRuns));
}
