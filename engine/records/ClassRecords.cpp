#include "engine/records/ClassRecords.h"

#include "engine/formats/ClassList.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The folders in the class folder, by name; hidden ones (a sync tool's) left out.
std::vector<std::string> SubFolders(const std::string& classFolder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(classFolder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.starts_with('.'))
            continue;
        bool folder = entry->d_type == DT_DIR;
        // A link, or a share that does not say what an entry is: ask.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            folder = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder)
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Where a listed name's folder is among the folders found: its very name, else the same name as a
// Windows share compares it; nothing when neither is there (yet).
std::optional<std::size_t> FolderOf(
    const std::string& name, const std::vector<std::string>& found, const std::vector<bool>& taken)
{
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!taken[i] && found[i] == name)
            return i;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!taken[i] && SameIgnoringCase(found[i], name))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<ClassRecords> ReadClassRecords(
    const std::string& classFolder, const RecordsProgress& progress, RecordsCache* cache)
{
    const ClassList list = ReadClassList(classFolder);
    const std::vector<std::string> found = SubFolders(classFolder);
    std::vector<bool> taken(found.size());
    ClassRecords records;
    records.listError = list.error;
    std::vector<std::string> folders;
    for (const std::string& name : list.names) {
        const auto at = FolderOf(name, found, taken);
        if (at)
            taken[*at] = true;
        records.pupils.push_back({ name, true, {} });
        folders.push_back(PupilFolder(classFolder, at ? found[*at] : name));
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!taken[i]) {
            records.pupils.push_back({ found[i], false, {} });
            folders.push_back(PupilFolder(classFolder, found[i]));
        }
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
