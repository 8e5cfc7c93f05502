#include "engine/base/Layout.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDefaultProblemFile = "足し算.csv";

bool IsFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Subfolder(std::string folder, const char* name)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name + "/";
}

// The shipped problem files, by name.
std::vector<std::string> ProblemFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.path().extension() == ".csv" && entry.is_regular_file(ignored))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Copies a file to a name that nothing holds yet: 0 when copied or when the name is taken, else
// the errno of the failure. A copy that fails part-way is removed, so that the next start makes it
// whole instead of keeping it as the teacher's.
int CopyUnlessTaken(const std::string& source, const std::string& target)
{
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, error);
    if (!error || error == std::errc::file_exists)
        return 0;
    ::unlink(target.c_str());
    return error.value();
}

} // namespace

std::optional<std::string> InstalledDataFolder(const std::string& executable)
{
    constexpr std::string_view kTail = "/bin/pikuno";
    if (!executable.ends_with(kTail))
        return std::nullopt;
    const std::string data = executable.substr(0, executable.size() - kTail.size()) + "/share/pikuno/";
    if (!IsFolder(data))
        return std::nullopt;
    return data;
}

Folders ChooseFolders(const std::string& executable, const std::string& configHome, const std::string& documents)
{
    if (const auto data = InstalledDataFolder(executable))
        return { *data, Subfolder(configHome, "pikuno"), Subfolder(documents, "数遊帳") };
    const std::string program = executable.substr(0, executable.rfind('/') + 1);
    return { program, program, program };
}

std::string DefaultProblemFile()
{
    const std::string copy = System().ResultsFolder() + kDefaultProblemFile;
    const std::string shipped = System().DataFolder() + kDefaultProblemFile;
    // Where no copy could be made, the pupil still has the shipped problems. In the portable layout
    // both are the one file.
    return copy == shipped || System().FileExists(copy) || !System().FileExists(shipped) ? copy : shipped;
}

std::vector<FolderProblem> PrepareUserFolders(const Folders& folders)
{
    std::vector<FolderProblem> problems;
    const auto make = [&problems](FolderProblem::What what, const std::string& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            problems.push_back({ what, folder, error.value() });
        return !error;
    };
    make(FolderProblem::What::SettingsFolder, folders.settings);
    if (!make(FolderProblem::What::ResultsFolder, folders.results) || folders.results == folders.data)
        return problems;
    for (const std::string& name : ProblemFileNames(folders.data)) {
        if (const int error = CopyUnlessTaken(folders.data + name, folders.results + name))
            problems.push_back({ FolderProblem::What::ProblemFileCopy, folders.results + name, error });
    }
    return problems;
}
