// One machine of a class that shares its folder, for share.sh: each command does what the program
// does there (finish a run, read the records, save the class list or the settings) or reads a file
// as another machine would, so that the script can run many at once against a network share.
//
//   run CLASS PUPIL K SERVER READY START   finishes run K of PUPIL once START (a FIFO) opens;
//                                          prints the way its results file took to its name
//   send-waiting CLASS                     sends the runs waiting on this machine for CLASS:
//                                          "sent=N waiting=M"
//   records FOLDER                         reads the records once: "runs=N broken=B"
//   watch-records FOLDER READY STOP        reads the records until STOP is there, READY made
//                                          after the first read
//   save-list CLASS SERVER TIMES NAMES...  saves the class list TIMES times, the NAMES files in turn
//   save-settings FOLDER SERVER TIMES PATH...  saves the settings TIMES times, a start-up PATH each
//   class-list CLASS                       reads the class list and its conflict copies:
//                                          "names=N copies=C merged=M", then the merged names
//   watch FILE READY STOP VERSION...       reads FILE until STOP is there, READY made after the
//                                          first read; each read must be one of the VERSION
//                                          files, whole
//
// SERVER is the same folder as the server holds it (the exported folder), where a step hook looks
// at the temporary file to tell which way a file was placed: an unnamed temporary (O_TMPFILE) or a
// named one, then link(), a rename that replaces nothing, a rename under a claim, or the copy; or,
// replacing, rename(). A run waits on this machine while the share cannot take it, in the folder
// SHARE_MACHINE_DATA names (else one of the process's own, gone with it).
#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/Results.h"
#include "engine/quiz/WaitingRuns.h"
#include "engine/records/ClassRecords.h"
#include "engine/records/Records.h"
#include "settings/Settings.h"
#include "tests/support/TestPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The moment every run ends, so that all of them want the same name.
constexpr LocalDateTime kRunEnd { 2025, 4, 1, 9, 30, 0 };
// A loop that is never told to stop ends after this.
constexpr auto kLongestWatch = std::chrono::seconds(60);

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

void Touch(const std::string& path) { std::ofstream(path).put('\n'); }

// Runs `read` until the file `stop` is there, making `ready` after the first time, with a pause of
// SHARE_READ_PAUSE_MS between reads where it is set: a machine that reads a file on an SMB share
// holds it open, and one that never stops reading never lets another machine replace it.
template <typename Read> void ReadUntilStopped(const std::string& ready, const std::string& stop, Read read)
{
    const char* pause = std::getenv("SHARE_READ_PAUSE_MS");
    const auto between = std::chrono::milliseconds(pause != nullptr ? std::atoi(pause) : 0);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWatch;
    for (bool first = true; !Exists(stop) && std::chrono::steady_clock::now() < deadline; first = false) {
        read();
        if (first)
            Touch(ready);
        if (between.count() > 0)
            std::this_thread::sleep_for(between);
    }
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Which way the file being written took to its name, from the steps FileIo reports.
struct WayWatch {
    std::string folder; // the folder as the server holds it
    std::string marker; // in the name of this process's named temporary files
    std::string temporary; // the named temporary, once written; empty: an unnamed one
    ino_t inode = 0;
    bool claimed = false;
    std::string way;
    std::string lastStep; // told when a write fails
};
WayWatch g_watch;

void LookForTemporary()
{
    g_watch.temporary.clear();
    DIR* dir = ::opendir(g_watch.folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strstr(entry->d_name, g_watch.marker.c_str()) != nullptr)
            g_watch.temporary = entry->d_name;
    }
    ::closedir(dir);
    struct stat info { };
    if (!g_watch.temporary.empty() && ::lstat(InFolder(g_watch.folder, g_watch.temporary).c_str(), &info) == 0)
        g_watch.inode = info.st_ino;
}

// Another name of the temporary file in the folder: it was linked there.
bool LinkedElsewhere()
{
    bool found = false;
    DIR* dir = ::opendir(g_watch.folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info { };
        if (g_watch.temporary != entry->d_name && ::lstat(InFolder(g_watch.folder, entry->d_name).c_str(), &info) == 0
            && info.st_ino == g_watch.inode)
            found = true;
    }
    ::closedir(dir);
    return found;
}

void WatchStep(const char* step)
{
    g_watch.lastStep = step;
    if (std::strcmp(step, "synced") == 0) {
        LookForTemporary();
        g_watch.claimed = false;
    } else if (std::strcmp(step, "claimed") == 0) {
        g_watch.claimed = true;
    } else if (std::strcmp(step, "linked") == 0) {
        // A new file has its name now; a replacing one is about to be renamed.
        if (g_watch.temporary.empty())
            g_watch.way = "O_TMPFILE+link";
        else if (!Exists(InFolder(g_watch.folder, g_watch.temporary)))
            g_watch.way = g_watch.claimed ? "named+claim+rename" : "named+rename";
        else
            g_watch.way = LinkedElsewhere() ? "named+link" : "named+copy";
    } else if (std::strcmp(step, "renamed") == 0) {
        g_watch.way = g_watch.temporary.empty() ? "O_TMPFILE+rename" : "named+rename";
    }
}

void WatchWays(const std::string& serverFolder)
{
    g_watch.folder = serverFolder;
    g_watch.marker = TemporaryPrefix("") + std::to_string(::getpid()) + "-";
    replaceFileTestHooks.step = WatchStep;
}

// "named+rename×40 O_TMPFILE+rename×2"
std::string WaysText(const std::map<std::string, int>& ways)
{
    std::string text;
    for (const auto& [way, count] : ways)
        text += (text.empty() ? "" : " ") + way + "×" + std::to_string(count);
    return text;
}

// A platform whose date and time the tool sets, on the machine's own clock: a write that finds its
// file held waits for real.
class ToolPlatform : public TestPlatform {
public:
    std::int32_t MonotonicMs() const override { return RealSystem().MonotonicMs(); }
    void SleepMs(std::int32_t ms) override { RealSystem().SleepMs(ms); }
};

// This machine's own disk, where a run waits while the share cannot take it: SHARE_MACHINE_DATA
// where the script names one (runs kept there outlive the tool), else a folder of this process,
// gone with it.
class MachineData {
public:
    explicit MachineData(ToolPlatform& platform)
    {
        if (const char* named = std::getenv("SHARE_MACHINE_DATA"); named != nullptr && *named != '\0') {
            platform.folders.results = InFolder(named, "");
            return;
        }
        std::string pattern = "/tmp/pikuno-share-tool-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder for this machine's data");
        m_own = pattern;
        platform.folders.results = m_own + "/";
    }
    ~MachineData()
    {
        if (!m_own.empty())
            std::filesystem::remove_all(m_own);
    }
    MachineData(const MachineData&) = delete;
    MachineData& operator=(const MachineData&) = delete;

private:
    std::string m_own;
};

class NoList : public ResultsView {
public:
    void ClearRows() override { }
    void AddRow(
        const std::string&, const std::string&, const std::string&, const std::string&, const std::string&) override
    {
    }
};

// Run K: 200 + K problems, so that every run's file differs from every other's and fills more
// than one write. Problem n is (K + 10) + (n mod 10), a subtraction every third; missed every
// fourth; answered in ((7n) mod 100) tenths of a second.
void FillRun(int k)
{
    const int problems = 200 + k;
    for (int n = 1; n <= problems; ++n) {
        Problem& p = user.problems[n];
        p.left = k + 10;
        p.right = n % 10;
        p.op = n % 3 == 0 ? "-" : "+";
        p.firstTry = n % 4 != 0;
        p.seconds = static_cast<float>((7 * n) % 100) / 10.0f;
    }
    user.current = problems + 1;
}

// Waits until the script opens the FIFO for writing, which lets every waiting run go at once.
void WaitForStart(const std::string& ready, const std::string& start)
{
    Touch(ready);
    const int fd = ::open(start.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + start);
    ::close(fd);
}

int Run(char** args)
{
    const std::string classFolder = args[0];
    const std::string pupil = args[1];
    const int k = std::stoi(args[2]);
    ToolPlatform platform;
    platform.now = kRunEnd;
    const MachineData data(platform);
    ScopedPlatform scoped(platform);
    user.classFolder = classFolder.ends_with('/') ? classFolder : classFolder + "/";
    user.pupil = pupil;
    user.output = true;
    FillRun(k);
    WaitForStart(args[4], args[5]);
    NoList list;
    // As the program: kept on this machine first, then sent to the pupil's folder.
    const std::optional<RunToSend> run = BuildResults(list);
    WatchWays(PupilFolder(args[3], pupil));
    if (run)
        SendRun(*run);
    std::cout << g_watch.way << "\n";
    return 0;
}

// As the program does at start-up, after a run and before a read of the records.
int SendWaiting(char** args)
{
    ToolPlatform platform;
    const MachineData data(platform);
    ScopedPlatform scoped(platform);
    const SentRuns sent = SendWaitingRuns(args[0]);
    std::cout << "sent=" << sent.sent << " waiting=" << sent.waiting << "\n";
    if (!sent.error.empty())
        std::cout << "  " << sent.error << "\n";
    return 0;
}

// The one place the records are read.
struct RunCount {
    std::size_t runs = 0;
    std::vector<std::string> broken; // "name: why"
    std::vector<std::string> unreadable; // could not be opened or read that moment: "name: why"
};

// A read that failed, as UnreadableText words it, rather than bytes that are no results file.
bool ReadFailed(const std::string& error)
{
    return error.starts_with("開けません") || error.starts_with("読み込みの途中で");
}

// As the records window reads a class: the whole class folder, then the pupil's runs among it. A
// file still being written counts as a run to come, not as a broken one.
RunCount ReadRuns(const std::string& pupilFolder)
{
    std::string folder = pupilFolder;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    const std::string classFolder = folder.substr(0, slash + 1);
    const std::string pupil = folder.substr(slash + 1);
    const auto records = ReadClassRecords(classFolder);
    if (!records)
        throw std::runtime_error("the read was cancelled");
    RunCount count;
    for (const PupilRecords& each : records->pupils) {
        if (each.name != pupil)
            continue;
        count.runs = each.runs.size();
        for (const RunPtr& run : each.runs) {
            if (!run->error.empty() && !run->beingWritten)
                (ReadFailed(run->error) ? count.unreadable : count.broken).push_back(run->name + ": " + run->error);
        }
    }
    return count;
}

int Records(char** args)
{
    const RunCount count = ReadRuns(args[0]);
    std::cout << "runs=" << count.runs << " broken=" << count.broken.size() + count.unreadable.size() << "\n";
    for (const std::string& broken : count.broken)
        std::cout << "  " << broken << "\n";
    for (const std::string& unreadable : count.unreadable)
        std::cout << "  " << unreadable << "\n";
    return 0;
}

// Reads until told to stop: how often, the most runs seen, how often a read saw fewer runs than
// the one before (a file that vanished; unlisted where the folder could not be listed then), every
// broken file seen, and how often a file could not be opened or read that moment.
int WatchRecords(char** args)
{
    const std::string folder = args[0];
    std::size_t reads = 0, most = 0, fell = 0, unlisted = 0, broken = 0, unreadable = 0;
    std::map<std::size_t, int> counts;
    ReadUntilStopped(args[1], args[2], [&] {
        const RunCount count = ReadRuns(folder);
        ++reads;
        ++counts[count.runs];
        if (count.runs < most) {
            // A folder that cannot be listed that moment lists no file, which is not one gone.
            DIR* dir = ::opendir(folder.c_str());
            ++(dir == nullptr ? unlisted : fell);
            if (dir != nullptr)
                ::closedir(dir);
        }
        most = std::max(most, count.runs);
        for (const std::string& name : count.broken) {
            if (broken++ < 5)
                std::cerr << "broken while written: " << name << "\n";
        }
        unreadable += count.unreadable.size();
    });
    std::string seen;
    for (const auto& [runs, times] : counts)
        seen += (seen.empty() ? "" : ",") + std::to_string(runs);
    std::cout << "reads=" << reads << " most=" << most << " fell=" << fell << " unlisted=" << unlisted
              << " broken=" << broken << " unreadable=" << unreadable << " counts=" << seen << "\n";
    return 0;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(Slurp(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

int SaveList(int count, char** args)
{
    const std::string classFolder = args[0];
    WatchWays(args[1]);
    const int times = std::stoi(args[2]);
    std::vector<std::vector<std::string>> versions;
    for (int i = 3; i < count; ++i)
        versions.push_back(Lines(args[i]));
    std::map<std::string, int> ways;
    for (int i = 0; i < times; ++i) {
        WriteClassList(classFolder, versions[static_cast<std::size_t>(i) % versions.size()]);
        ++ways[g_watch.way];
    }
    std::cout << WaysText(ways) << "\n";
    return 0;
}

int SaveSettingsFiles(int count, char** args)
{
    ToolPlatform platform;
    platform.folders.settings = args[0];
    ScopedPlatform scoped(platform);
    WatchWays(args[1]);
    const int times = std::stoi(args[2]);
    const std::vector<std::string> paths(args + 3, args + count);
    std::map<std::string, int> ways;
    for (int i = 0; i < times; ++i) {
        const std::size_t v = static_cast<std::size_t>(i) % paths.size();
        SaveSettings(paths[v], v % 2 == 1, true, v % 3 == 1, false);
        ++ways[g_watch.way];
    }
    std::cout << WaysText(ways) << "\n";
    return 0;
}

// Reads a file as the program reads it, over and over, and sorts the reads: one of the versions
// whole (how often each), the file missing, unreadable, cut (the beginning of a version), or other
// bytes (such as two versions mixed).
int Watch(int count, char** args)
{
    const std::string path = args[0];
    std::vector<std::string> versions;
    for (int i = 3; i < count; ++i)
        versions.push_back(Slurp(args[i]));
    std::vector<int> seen(versions.size());
    int reads = 0, missing = 0, unreadable = 0, cut = 0, other = 0;
    ReadUntilStopped(args[1], args[2], [&] {
        ++reads;
        InputFile file(path, 1u << 20);
        if (file.GetState() == InputFile::State::Missing) {
            ++missing;
            return;
        }
        std::string bytes;
        try {
            if (file.GetState() == InputFile::State::Open)
                bytes = file.ReadAll();
        } catch (const IoError&) {
        }
        if (file.GetState() != InputFile::State::Open || file.Why() != InputFile::Refusal::None) {
            if (unreadable++ < 3)
                std::cerr << "unreadable: " << UnreadableText(file) << "\n";
            return;
        }
        const auto version = std::find(versions.begin(), versions.end(), bytes);
        if (version != versions.end()) {
            ++seen[static_cast<std::size_t>(version - versions.begin())];
            return;
        }
        const bool isCut = std::any_of(
            versions.begin(), versions.end(), [&bytes](const std::string& whole) { return whole.starts_with(bytes); });
        if ((isCut ? cut++ : other++) < 3)
            std::cerr << (isCut ? "cut: " : "neither a version nor the beginning of one: ") << bytes.size()
                      << " bytes\n";
    });
    std::string versionCounts;
    for (const int times : seen)
        versionCounts += (versionCounts.empty() ? "" : ",") + std::to_string(times);
    std::cout << "reads=" << reads << " missing=" << missing << " unreadable=" << unreadable << " cut=" << cut
              << " other=" << other << " seen=" << versionCounts << "\n";
    return 0;
}

int ClassListCopies(char** args)
{
    const ClassList list = ReadClassList(args[0]);
    const std::vector<std::string> copies = ClassListConflicts(args[0]);
    const ClassList merged = MergedClassList(args[0]);
    std::cout << "names=" << list.names.size() << " copies=" << copies.size() << " merged=" << merged.names.size()
              << "\n";
    for (const std::string& name : merged.names)
        std::cout << name << "\n";
    return 0;
}

int Usage()
{
    std::cerr << "usage: ShareTool run|records|watch-records|save-list|save-settings|class-list|watch ...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    const int count = argc - 2;
    char** args = argv + 2;
    try {
        if (command == "run" && count == 6)
            return Run(args);
        if (command == "send-waiting" && count == 1)
            return SendWaiting(args);
        if (command == "records" && count == 1)
            return Records(args);
        if (command == "watch-records" && count == 3)
            return WatchRecords(args);
        if (command == "save-list" && count >= 4)
            return SaveList(count, args);
        if (command == "save-settings" && count >= 4)
            return SaveSettingsFiles(count, args);
        if (command == "class-list" && count == 1)
            return ClassListCopies(args);
        if (command == "watch" && count >= 4)
            return Watch(count, args);
    } catch (const std::exception& e) {
        std::cerr << command << ": " << e.what()
                  << (g_watch.lastStep.empty() ? "" : " (after the step \"" + g_watch.lastStep + "\")") << "\n";
        return 1;
    }
    return Usage();
}
