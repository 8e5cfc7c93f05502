#include "engine/records/ClassRecords.h"

#include <algorithm>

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
    std::vector<std::string> folders;
    for (const ClassPupil& pupil : classFolder.pupils) {
        records.pupils.push_back({ pupil.name, pupil.listed, {}, pupil.outside });
        folders.push_back(pupil.folder);
    }
    auto read = ReadFolders(folders, progress, cache);
    if (!read)
        return std::nullopt;
    for (std::size_t i = 0; i < folders.size(); ++i)
        records.pupils[i].runs = std::move((*read)[i]);
    // A folder without a name in the list is a pupil's only when it holds results: another folder
    // of the class (the teacher's drills, say) is none.
    std::erase_if(records.pupils, [](const PupilRecords& p) { return !p.listed && p.runs.empty(); });
    return records;
}
