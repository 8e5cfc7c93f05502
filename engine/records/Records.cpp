#include "engine/records/Records.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Format.h"
#include "engine/base/Mounts.h"
#include "engine/base/Platform.h"
#include "engine/records/InFlight.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <set>
#include <tuple>

namespace {

// A results file holds at most 500 rows of a few bytes; anything far larger is not one.
constexpr std::size_t kLargestResults = 1u << 20;

// The whole of a small regular file in `bytes`, and whether it grew while it was read; the reason in
// plain Japanese when it cannot be read, and `gone` when it is not there (any more).
std::optional<std::string> ReadSmallFile(const std::string& path, std::string& bytes, bool& grew, bool& gone)
{
    InputFile file(path, kLargestResults);
    // Not a link to nowhere, which is there and unreadable.
    gone = file.GetState() == InputFile::State::Missing && NothingAt(path);
    try {
        if (file.GetState() == InputFile::State::Open) {
            bytes = file.ReadAll();
            grew = bytes.size() > file.Size();
            return std::nullopt;
        }
    } catch (const IoError&) {
    }
    return UnreadableText(file);
}

// A results file ends with its last line's end; one that does not was cut short, or is still being
// written.
bool CutShort(std::string_view bytes) { return bytes.empty() || bytes.back() != '\n'; }

// The results files of a folder by their names, newest first, not read yet; `error` says why the
// folder could not be listed.
std::vector<RunRecord> ListResultsFiles(const std::string& folder, int& error)
{
    std::vector<RunRecord> runs;
    FolderListing listing = ListFolder(folder, EntryKinds::Told);
    error = listing.error;
    // A folder that cannot be listed holds no results files: a pupil without a folder yet has none.
    for (FolderEntry& entry : listing.entries) {
        if (const auto parsed = ParseResultsName(entry.name)) {
            RunRecord run;
            run.name = std::move(entry.name);
            run.when = parsed->when;
            run.suffix = parsed->suffix;
            run.copy = parsed->copy;
            runs.push_back(std::move(run));
        }
    }
    std::sort(runs.begin(), runs.end(), [](const RunRecord& a, const RunRecord& b) { return MadeBefore(b, a); });
    return runs;
}

} // namespace

bool MadeBefore(const RunRecord& a, const RunRecord& b)
{
    return std::tie(a.when.year, a.when.month, a.when.day, a.when.hour, a.when.minute, a.when.second, a.suffix, a.copy)
        < std::tie(b.when.year, b.when.month, b.when.day, b.when.hour, b.when.minute, b.when.second, b.suffix, b.copy);
}

std::vector<const RunRecord*> OldestFirst(std::vector<const RunRecord*> runs)
{
    std::stable_sort(
        runs.begin(), runs.end(), [](const RunRecord* a, const RunRecord* b) { return MadeBefore(*a, *b); });
    return runs;
}

RecordsTestHooks recordsTestHooks;

// Reads folders of results files, each through the cache when there is one, many files at once.
struct FolderReader {
    using Kept = RecordsCache::Kept;

    // A folder before it is read: what the cache held of it, and whether it is as it was then.
    struct Plan {
        std::string folder;
        std::optional<std::int64_t> modifiedNs; // the folder's own modification time
        bool settledLong = false; // and that was a while before now
        const RecordsCache::Folder* before = nullptr;
        bool unchanged = false; // settled then and untouched since: its files are the same files
        int listError = 0;
        std::vector<RunRecord> listed; // else its results files, not read yet
        std::size_t Files() const { return unchanged ? before->files.size() : listed.size(); }
    };

    // What one thread reads files into.
    struct Scratch {
        std::string bytes;
        std::vector<RecordedAnswer> answers;
    };

    // A listed file once looked at: its run (none when it is gone), and what the cache is to keep.
    struct FileRead {
        RunPtr run;
        std::optional<Kept> keep;
    };

    RecordsCache* cache = nullptr;
    std::int64_t nowSeconds = 0;
    std::string_view mounts;
    std::atomic<std::size_t> read = 0;
    std::atomic<std::size_t> kept = 0;

    // Takes the cache for this read, or none when another read is using it.
    static std::unique_lock<std::mutex> Use(RecordsCache*& cache)
    {
        if (cache == nullptr)
            return {};
        std::unique_lock held(cache->m_inUse.mutex, std::try_to_lock);
        if (!held.owns_lock())
            cache = nullptr;
        return held;
    }

    bool Recent(const PathStamp& stamp) const
    {
        const std::int64_t age = nowSeconds - stamp.seconds;
        return age > -kBeingWrittenSeconds && age < kBeingWrittenSeconds;
    }

    Plan PlanFor(const std::string& folder) const
    {
        Plan plan;
        plan.folder = folder;
        // A folder's own time tells nothing on a share that may leave it as it was when a file comes.
        const bool timeTells = !OnNetworkMount(folder, mounts);
        if (const auto stamp = timeTells ? StampOf(folder) : std::nullopt) {
            plan.modifiedNs = stamp->Nanoseconds();
            // Not one that changed moments ago (it may change again within the same tick of its
            // clock), nor one dated ahead of this machine's clock.
            plan.settledLong = nowSeconds - stamp->seconds >= kBeingWrittenSeconds;
        }
        if (cache != nullptr) {
            const auto found = cache->m_folders.find(folder);
            plan.before = found == cache->m_folders.end() ? nullptr : &found->second;
        }
        plan.unchanged
            = timeTells && plan.before != nullptr && plan.before->settled && plan.modifiedNs == plan.before->settled;
        if (!plan.unchanged)
            plan.listed = ListResultsFiles(folder, plan.listError);
        return plan;
    }

    // The run of a listed file, the kept one when its stamp has not changed.
    FileRead Run(RunRecord&& listed, const std::string& path, const std::vector<Kept>* keptBefore, Scratch& scratch)
    {
        // The stamp is taken before the bytes: a file that changes in between is read again next time.
        const std::optional<PathStamp> stamped = StampOf(path);
        const PathStamp stamp = stamped.value_or(PathStamp {});
        if (stamped && keptBefore != nullptr) {
            // Names differ in their date and time, their _N or their conflict copy's mark, so these
            // find the file's own run.
            const auto found = std::lower_bound(keptBefore->begin(), keptBefore->end(), listed,
                [](const Kept& k, const RunRecord& run) { return MadeBefore(run, *k.run); });
            if (found != keptBefore->end() && !MadeBefore(*found->run, listed) && found->stamp == stamp) {
                ++kept;
                return { found->run, *found };
            }
        }
        ++read;
        auto run = std::make_shared<RunRecord>(std::move(listed));
        bool grew = false;
        bool cut = false;
        bool whole = false; // a results file as far as it goes
        bool gone = false;
        auto error = ReadSmallFile(path, scratch.bytes, grew, gone);
        if (gone)
            return {}; // listed, then moved aside: by a sync service, say
        if (error) {
            run->error = std::move(*error);
        } else {
            cut = grew || CutShort(scratch.bytes);
            if (auto bad = ParseResults(scratch.bytes, scratch.answers)) {
                run->error = std::move(*bad);
            } else if (grew) {
                run->error = "読んでいる間に書き足されました";
            } else {
                whole = true;
                run->answers.assign(
                    scratch.answers.begin(), scratch.answers.end()); // no room to spare: a school's history is long
            }
        }
        // A writer may stop after any line; a whole line that is not a result's will never be one.
        run->beingWritten = (cut || whole) && stamped && Recent(*stamped) && !(whole && WrittenWholeHere(path, stamp));
        FileRead done { run, std::nullopt };
        // A read that failed is tried again next time: the share may answer by then.
        if (stamped && !run->beingWritten && !error)
            done.keep = Kept { stamp, run };
        return done;
    }

    // A folder read to its end is kept at once: a read cancelled later leaves it for the next. It is
    // settled when every file in it counts: then, until a file comes or goes, which changes the
    // folder's own time, the next read takes its runs without looking at its files one by one. A
    // results file is never rewritten where it stands (every writer creates it whole, or copies it
    // in under a new name), and a file that does not count is looked at again each time. A folder
    // that could not be listed is not kept at all.
    void Keep(const Plan& plan, const std::vector<RunPtr>& runs, std::vector<Kept>&& keep)
    {
        if (cache == nullptr || plan.unchanged)
            return;
        if (plan.listError != 0) {
            cache->m_folders.erase(plan.folder);
            return;
        }
        const bool allCount = keep.size() == runs.size()
            && std::all_of(runs.begin(), runs.end(), [](const RunPtr& run) { return run->error.empty(); });
        RecordsCache::Folder& folder = cache->m_folders[plan.folder];
        folder.settled = allCount && plan.settledLong ? plan.modifiedNs : std::nullopt;
        folder.files = std::move(keep);
    }

    void KeepOnly(const std::vector<std::string>& folders, const RecordsCache::Counts& counts)
    {
        if (cache == nullptr)
            return;
        cache->m_counts = counts;
        const std::set<std::string> these(folders.begin(), folders.end());
        std::erase_if(cache->m_folders, [&these](const auto& folder) { return !these.contains(folder.first); });
    }
};

std::optional<std::vector<std::vector<RunPtr>>> ReadFolders(const std::vector<std::string>& folders,
    const RecordsProgress& progress, RecordsCache* cache, std::vector<int>* listErrors)
{
    const std::unique_lock<std::mutex> alone = FolderReader::Use(cache);
    const std::string mounts
        = recordsTestHooks.mountTable != nullptr ? std::string(recordsTestHooks.mountTable) : MountTable();
    const std::size_t width = recordsTestHooks.readsInFlight;
    FolderReader reader;
    reader.cache = cache;
    reader.nowSeconds = EpochSeconds(System().Now());
    reader.mounts = mounts;

    std::vector<FolderReader::Plan> plans(folders.size());
    RunInFlight(folders.size(), width, [&](std::size_t f, std::size_t) { plans[f] = reader.PlanFor(folders[f]); });
    RecordsCache::Counts counts;
    std::size_t total = 0;
    std::size_t takenWhole = 0; // the files of folders as the cache has them, which need no work
    // Each file to look at: its folder and its place in the folder's listing, the first file of each
    // folder, then the second of each, and so on. A FUSE file system looks up one name at a time in
    // a folder (the kernel holds the folder while it asks), so the files in flight are of as many
    // folders as there are.
    std::vector<std::pair<std::size_t, std::size_t>> files;
    std::size_t longest = 0;
    for (std::size_t f = 0; f < plans.size(); ++f) {
        total += plans[f].Files();
        if (plans[f].unchanged) {
            takenWhole += plans[f].Files();
            continue;
        }
        ++counts.listed;
        longest = std::max(longest, plans[f].listed.size());
    }
    for (std::size_t i = 0; i < longest; ++i) {
        for (std::size_t f = 0; f < plans.size(); ++f) {
            if (!plans[f].unchanged && i < plans[f].listed.size())
                files.emplace_back(f, i);
        }
    }
    if (listErrors != nullptr) {
        listErrors->clear();
        for (const FolderReader::Plan& plan : plans)
            listErrors->push_back(plan.listError);
    }
    if (progress && !folders.empty() && !progress(takenWhole, total))
        return std::nullopt;

    std::vector<FolderReader::FileRead> looked(files.size());
    std::vector<FolderReader::Scratch> scratch(std::max<std::size_t>(width, 1));
    std::atomic<std::size_t> handedOut = 0;
    const bool whole = RunInFlight(
        files.size(), width,
        [&](std::size_t n, std::size_t worker) {
            ++handedOut;
            FolderReader::Plan& plan = plans[files[n].first];
            RunRecord& listed = plan.listed[files[n].second];
            const std::string path = InFolder(plan.folder, listed.name);
            looked[n] = reader.Run(
                std::move(listed), path, plan.before != nullptr ? &plan.before->files : nullptr, scratch[worker]);
        },
        256, [&](std::size_t n) { return !progress || progress(takenWhole + n, total); });

    // The runs of each folder in the order of its listing; a folder is kept once every file in it
    // was looked at, whether or not the read went on to the end.
    std::vector<std::vector<std::size_t>> ofFolder(folders.size());
    for (std::size_t n = 0; n < files.size(); ++n)
        ofFolder[files[n].first].push_back(n);
    std::vector<std::vector<RunPtr>> read(folders.size());
    for (std::size_t f = 0; f < plans.size(); ++f) {
        FolderReader::Plan& plan = plans[f];
        if (plan.unchanged) {
            for (const FolderReader::Kept& kept : plan.before->files)
                read[f].push_back(kept.run);
            reader.kept += plan.before->files.size();
            continue;
        }
        if (!ofFolder[f].empty() && ofFolder[f].back() >= handedOut)
            continue;
        std::vector<FolderReader::Kept> keep;
        read[f].reserve(plan.listed.size());
        for (const std::size_t n : ofFolder[f]) {
            if (looked[n].run != nullptr)
                read[f].push_back(std::move(looked[n].run));
            if (looked[n].keep)
                keep.push_back(std::move(*looked[n].keep));
        }
        plan.listed = {};
        reader.Keep(plan, read[f], std::move(keep));
    }
    if (!whole || (progress && !progress(total, total)))
        return std::nullopt;
    counts.read = reader.read;
    counts.kept = reader.kept;
    reader.KeepOnly(folders, counts);
    return read;
}

std::optional<std::vector<RunPtr>> ReadRecords(
    const std::string& folder, const RecordsProgress& progress, RecordsCache* cache)
{
    auto read = ReadFolders({ folder }, progress, cache);
    if (!read)
        return std::nullopt;
    return std::move(read->front());
}

std::size_t RecordsCache::Size() const
{
    std::size_t size = 0;
    for (const auto& [name, folder] : m_folders)
        size += folder.files.size();
    return size;
}

bool Counts(const RunRecord& run) { return run.error.empty() && !run.beingWritten && !run.answers.empty(); }

std::string RunNote(const RunRecord& run)
{
    if (run.beingWritten)
        return "書き込み中（" + run.name + "）";
    if (!run.error.empty())
        return "読めません：" + run.error + "（" + run.name + "）";
    if (run.answers.empty())
        return "答える前に終わりました（" + run.name + "）";
    return {};
}
