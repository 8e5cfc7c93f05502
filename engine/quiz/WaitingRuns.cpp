#include "engine/quiz/WaitingRuns.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/ResultsFile.h"
#include "engine/quiz/Results.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <tuple>

namespace {

constexpr std::uint64_t kLargestRun = 1u << 20; // as the records read a results file
constexpr std::uint64_t kLargestLabel = 64u << 10;
// The file in a class's waiting folder that names the class folder; a pupil's folder beside it is
// a folder, and no pupil is named so.
constexpr const char* kLabelName = "クラスのフォルダー.txt";

// Keeping runs and tidying their folders away, one at a time in this program: a folder is never
// removed from under a run being kept in it.
std::mutex& FoldersInUse()
{
    static std::mutex mutex;
    return mutex;
}

std::string WaitingRoot() { return AsFolder(InFolder(System().ResultsFolder(), kWaitingRunsFolder)); }

// The class folder a waiting folder's label names.
std::optional<std::string> LabelledFolder(const std::string& waiting)
{
    InputFile file(InFolder(waiting, kLabelName), kLargestLabel);
    if (file.GetState() != InputFile::State::Open)
        return std::nullopt;
    try {
        std::string text = Cp932ToUtf8(file.ReadAll());
        text = text.substr(0, text.find_first_of("\r\n"));
        if (!text.empty())
            return AsFolder(text);
    } catch (const IoError&) {
    }
    return std::nullopt;
}

void Label(const std::string& waiting, const std::string& classFolder)
{
    if (LabelledFolder(waiting) == AsFolder(classFolder))
        return;
    const auto bytes = Utf8ToCp932(AsFolder(classFolder));
    if (!bytes)
        throw IoError(EILSEQ);
    try {
        CreateNewFile(InFolder(waiting, kLabelName), [&bytes](OutputFile& file) { file.Write(*bytes + "\r\n"); });
    } catch (const IoError& e) {
        if (e.Errno() != EEXIST)
            throw;
    }
}

// The waiting runs of one class's waiting folder.
void RunsIn(const std::string& waiting, const std::string& classFolder, std::vector<WaitingRun>& runs)
{
    for (const std::string& pupil : NamesOf(ListFolder(waiting, EntryKinds::Looked), EntryKind::Folder)) {
        const std::string folder = AsFolder(InFolder(waiting, pupil));
        std::vector<std::pair<ResultsName, std::string>> named;
        for (const std::string& name : NamesOf(ListFolder(folder, EntryKinds::Looked), EntryKind::File)) {
            if (const auto parsed = ParseResultsName(name); parsed && parsed->copy.empty())
                named.emplace_back(*parsed, name);
        }
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            const LocalDateTime& x = a.first.when;
            const LocalDateTime& y = b.first.when;
            return std::tie(x.year, x.month, x.day, x.hour, x.minute, x.second, a.first.suffix)
                < std::tie(y.year, y.month, y.day, y.hour, y.minute, y.second, b.first.suffix);
        });
        for (const auto& [parsed, name] : named)
            runs.push_back({ AsFolder(classFolder), pupil, folder + name });
    }
}

bool SameTime(const LocalDateTime& a, const LocalDateTime& b)
{
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second)
        == std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// The file of the series of `when` in the folder that holds exactly these bytes.
std::optional<std::string> HoldingAlready(
    const std::string& folder, const LocalDateTime& when, const std::string& bytes)
{
    for (const FolderEntry& entry : ListFolder(folder, EntryKinds::Told).entries) {
        const auto parsed = ParseResultsName(entry.name);
        if (entry.kind == EntryKind::Folder || !parsed || !SameTime(parsed->when, when))
            continue;
        const std::string path = InFolder(folder, entry.name);
        InputFile file(path, kLargestRun);
        try {
            if (file.GetState() == InputFile::State::Open && file.Size() == bytes.size() && file.ReadAll() == bytes)
                return path;
        } catch (const IoError&) {
        }
    }
    return std::nullopt;
}

// The folders of a run that has gone, removed where they hold nothing more.
void TidyAfter(const std::string& runPath)
{
    const std::lock_guard lock(FoldersInUse());
    const std::string pupilFolder = ParentFolder(runPath);
    const std::string waiting = ParentFolder(pupilFolder);
    RemoveEmptyFolder(pupilFolder);
    const FolderListing left = ListFolder(waiting, EntryKinds::Told);
    if (left.error == 0 && left.entries.size() == 1 && left.entries[0].name == kLabelName) {
        RemoveFile(InFolder(waiting, kLabelName));
        RemoveEmptyFolder(waiting);
        RemoveEmptyFolder(ParentFolder(waiting));
    }
}

} // namespace

std::string KeepRunHere(
    const std::string& classFolder, const std::string& pupil, const LocalDateTime& when, const std::string& bytes)
{
    const std::lock_guard lock(FoldersInUse());
    const std::string waiting = AsFolder(InFolder(WaitingRoot(), LocalNameOfClass(classFolder)));
    const std::string folder = AsFolder(InFolder(waiting, pupil));
    MakeFolders(folder);
    const std::string path = WriteResultsBytes(folder, when, bytes);
    // After the run: a run in a folder of the class in use is found by the folder's name alone.
    Label(waiting, classFolder);
    return path;
}

std::vector<WaitingRun> WaitingRuns(const std::string& classFolder)
{
    std::vector<WaitingRun> runs;
    const std::string root = WaitingRoot();
    if (!classFolder.empty()) {
        RunsIn(AsFolder(InFolder(root, LocalNameOfClass(classFolder))), classFolder, runs);
        return runs;
    }
    for (const std::string& id : NamesOf(ListFolder(root, EntryKinds::Looked), EntryKind::Folder)) {
        const std::string waiting = AsFolder(InFolder(root, id));
        if (const auto folder = LabelledFolder(waiting); folder && LocalNameOfClass(*folder) == id)
            RunsIn(waiting, *folder, runs);
    }
    return runs;
}

std::optional<std::string> SendWaitingRun(const WaitingRun& run)
{
    const FileLock held(run.path);
    if (!held.Held())
        return std::nullopt;
    InputFile file(run.path, kLargestRun);
    if (file.GetState() == InputFile::State::Missing)
        return std::nullopt; // put there by another sender a moment ago
    if (file.GetState() != InputFile::State::Open)
        throw IoError(file.Error() != 0 ? file.Error() : EINVAL, UnreadableText(file));
    const std::string bytes = file.ReadAll();
    const auto name = ParseResultsName(FolderName(run.path));
    if (!name)
        throw IoError(EINVAL);
    const std::string folder = RunResultsFolder(run.classFolder, run.pupil);
    std::string placed;
    if (const auto there = HoldingAlready(folder, name->when, bytes))
        placed = *there;
    else
        placed = WriteResultsBytes(folder, name->when, bytes);
    RemoveFile(run.path);
    TidyAfter(run.path);
    return placed;
}

SentRuns SendWaitingRuns(const std::string& classFolder)
{
    SentRuns outcome;
    for (const WaitingRun& run : WaitingRuns(classFolder)) {
        try {
            if (SendWaitingRun(run))
                ++outcome.sent;
            else
                ++outcome.waiting;
        } catch (const std::exception& e) {
            ++outcome.waiting;
            if (outcome.error.empty())
                outcome.error = e.what();
        }
    }
    return outcome;
}
