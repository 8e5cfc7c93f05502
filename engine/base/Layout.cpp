#include "engine/base/Layout.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"

#include <limits>
#include <string_view>

namespace {

constexpr const char* kDefaultProblemFile = "足し算.csv";

std::string Subfolder(const std::string& folder, const char* name) { return AsFolder(InFolder(folder, name)); }

// The shipped problem files, by name.
std::vector<std::string> ProblemFileNames(const std::string& folder)
{
    std::vector<std::string> names = NamesOf(ListFolder(folder, EntryKinds::Looked), EntryKind::File);
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".csv"); });
    return names;
}

// Copies a file to a name that nothing holds yet: 0 when copied or when the name is taken, else
// the errno of the failure. A copy that fails part-way leaves nothing, so that the next start makes
// it whole instead of keeping it as the teacher's.
int CopyUnlessTaken(const std::string& source, const std::string& target)
{
    InputFile in(source, std::numeric_limits<std::uint64_t>::max());
    if (in.GetState() != InputFile::State::Open)
        return in.Error();
    try {
        CreateNewFile(target, [&in](OutputFile& out) {
            char buffer[1 << 14];
            while (const std::size_t n = in.Read(buffer, sizeof buffer))
                out.Write({ buffer, n });
        });
    } catch (const IoError& e) {
        return e.Errno() == EEXIST ? 0 : e.Errno();
    }
    return 0;
}

} // namespace

std::optional<std::string> InstalledDataFolder(const std::string& executable)
{
    constexpr std::string_view kTail = "/bin/pikuno";
    if (!executable.ends_with(kTail))
        return std::nullopt;
    // The prefix of /bin/pikuno is the root, "".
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
    const std::string copy = InFolder(System().ResultsFolder(), kDefaultProblemFile);
    const std::string shipped = InFolder(System().DataFolder(), kDefaultProblemFile);
    // Where no copy could be made, the pupil still has the shipped problems. In the portable layout
    // both are the one file.
    return copy == shipped || System().FileExists(copy) || !System().FileExists(shipped) ? copy : shipped;
}

std::vector<FolderProblem> PrepareUserFolders(const Folders& folders)
{
    std::vector<FolderProblem> problems;
    const auto make = [&problems](FolderProblem::What what, const std::string& folder) {
        try {
            MakeFolders(folder);
            return true;
        } catch (const IoError& e) {
            problems.push_back({ what, folder, e.Errno() });
            return false;
        }
    };
    make(FolderProblem::What::SettingsFolder, folders.settings);
    if (!make(FolderProblem::What::ResultsFolder, folders.results) || folders.results == folders.data)
        return problems;
    for (const std::string& name : ProblemFileNames(folders.data)) {
        const std::string copy = InFolder(folders.results, name);
        if (const int error = CopyUnlessTaken(InFolder(folders.data, name), copy))
            problems.push_back({ FolderProblem::What::ProblemFileCopy, copy, error });
    }
    return problems;
}
