#include "engine/records/ReportSource.h"

#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/records/Period.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

std::string FolderName(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsClassFolder(const std::string& folder)
{
    struct stat st { };
    return ::stat(ClassListPath(folder).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<ReportSource> ReadReportSource(
    const std::string& folder, const Period& period, const RecordsProgress& progress)
{
    // The records read a folder that cannot be listed as one without results: a report of nobody's
    // runs would pass for a true one.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        throw IoError(errno);
    ::closedir(dir);

    ReportSource source;
    source.title = FolderName(folder);
    source.period = period;
    source.ofClass = IsClassFolder(folder);
    if (source.ofClass) {
        auto records = ReadClassRecords(folder, progress);
        if (!records)
            return std::nullopt;
        for (PupilRecords& pupil : records->pupils)
            source.pupils.push_back({ std::move(pupil.name), RunsInPeriod(pupil.runs, period) });
        return source;
    }
    auto runs = ReadRecords(folder, progress);
    if (!runs)
        return std::nullopt;
    source.pupils.push_back({ source.title, RunsInPeriod(*runs, period) });
    return source;
}
