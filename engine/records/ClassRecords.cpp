#include "engine/records/ClassRecords.h"

#include <algorithm>
#include <cerrno>

std::optional<ClassRecords> ReadClassRecords(
    const std::string& classFolder, const RecordsProgress& progress, RecordsCache* cache)
{
    return ReadClassRecords(ReadClassFolder(classFolder), progress, cache);
}

std::optional<ClassRecords> ReadClassRecords(
    const ClassFolder& classFolder, const RecordsProgress& progress, RecordsCache* cache)
{
    ClassRecords records;
    records.listError = classFolder.list.error;
    records.folderError = classFolder.error;
    std::vector<std::string> folders;
    for (const ClassPupil& pupil : classFolder.pupils) {
        records.pupils.push_back({ pupil.name, pupil.listed, {}, pupil.outside });
        folders.push_back(pupil.folder);
    }
    if (records.folderError != 0)
        return records;
    std::vector<int> listErrors;
    auto read = ReadFolders(folders, progress, cache, &listErrors);
    if (!read)
        return std::nullopt;
    bool failed = false;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        records.pupils[i].runs = std::move((*read)[i]);
        records.pupils[i].folderError = listErrors[i] == ENOENT ? 0 : listErrors[i];
        failed = failed || records.pupils[i].folderError != 0
            || std::any_of(records.pupils[i].runs.begin(), records.pupils[i].runs.end(),
                [](const RunPtr& run) { return !run->error.empty() && !run->beingWritten; });
    }
    // A share that went away part-way fails every folder and file after: the class folder says so.
    if (failed)
        records.folderError = ListFolder(classFolder.folder, EntryKinds::Told).error;
    // A folder without a name in the list is a pupil's only when it holds results: another folder
    // of the class (the teacher's drills, say) is none.
    std::erase_if(records.pupils, [](const PupilRecords& p) { return !p.listed && p.runs.empty(); });
    return records;
}
