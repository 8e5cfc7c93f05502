#include "engine/records/Records.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Format.h"
#include "engine/base/Platform.h"

#include <algorithm>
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

// The results files of a folder by their names, newest first, not read yet.
std::vector<RunRecord> ListResultsFiles(const std::string& folder)
{
    std::vector<RunRecord> runs;
    // A folder that cannot be listed holds no results files: a pupil without a folder yet has none.
    for (FolderEntry& entry : ListFolder(folder, EntryKinds::Told).entries) {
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

// Reads folders of results files, each through the cache when there is one.
struct FolderReader {
    using Kept = RecordsCache::Kept;

    // A folder before it is read: what the cache held of it, and whether it is as it was then.
    struct Plan {
        std::string folder;
        std::optional<std::int64_t> modifiedNs; // the folder's own modification time
        bool settledLong = false; // and that was a while before now
        const RecordsCache::Folder* before = nullptr;
        bool unchanged = false; // settled then and untouched since: its files are the same files
        std::vector<RunRecord> listed; // else its results files, not read yet
        std::size_t Files() const { return unchanged ? before->files.size() : listed.size(); }
    };

    RecordsCache* cache = nullptr;
    std::int64_t nowSeconds = 0;
    RecordsCache::Counts counts;
    std::string bytes;
    std::vector<RecordedAnswer> answers;

    bool Recent(const PathStamp& stamp) const
    {
        const std::int64_t age = nowSeconds - stamp.seconds;
        return age > -kBeingWrittenSeconds && age < kBeingWrittenSeconds;
    }

    Plan PlanFor(const std::string& folder) const
    {
        Plan plan;
        plan.folder = folder;
        if (const auto stamp = StampOf(folder)) {
            plan.modifiedNs = stamp->Nanoseconds();
            // Not one that changed moments ago (it may change again within the same tick of its
            // clock), nor one dated ahead of this machine's clock.
            plan.settledLong = nowSeconds - stamp->seconds >= kBeingWrittenSeconds;
        }
        if (cache != nullptr) {
            const auto found = cache->m_folders.find(folder);
            plan.before = found == cache->m_folders.end() ? nullptr : &found->second;
        }
        plan.unchanged = plan.before != nullptr && plan.before->settled && plan.modifiedNs == plan.before->settled;
        if (!plan.unchanged)
            plan.listed = ListResultsFiles(folder);
        return plan;
    }

    // The run of a listed file, the kept one when its stamp has not changed; what the cache keeps
    // of it goes to `keep`. Nothing when the file is gone.
    RunPtr Run(RunRecord&& listed, const std::string& path, const std::vector<Kept>* kept, std::vector<Kept>& keep)
    {
        // The stamp is taken before the bytes: a file that changes in between is read again next time.
        const std::optional<PathStamp> stamped = StampOf(path);
        const PathStamp stamp = stamped.value_or(PathStamp {});
        if (stamped && kept != nullptr) {
            // Names differ in their date and time, their _N or their conflict copy's mark, so these
            // find the file's own run.
            const auto found = std::lower_bound(kept->begin(), kept->end(), listed,
                [](const Kept& k, const RunRecord& run) { return MadeBefore(run, *k.run); });
            if (found != kept->end() && !MadeBefore(*found->run, listed) && found->stamp == stamp) {
                ++counts.kept;
                keep.push_back(*found);
                return found->run;
            }
        }
        ++counts.read;
        auto run = std::make_shared<RunRecord>(std::move(listed));
        bool grew = false;
        bool cut = false;
        bool whole = false; // a results file as far as it goes
        bool gone = false;
        auto error = ReadSmallFile(path, bytes, grew, gone);
        if (gone)
            return nullptr; // listed, then moved aside: by a sync service, say
        if (error) {
            run->error = std::move(*error);
        } else {
            cut = grew || CutShort(bytes);
            if (auto bad = ParseResults(bytes, answers)) {
                run->error = std::move(*bad);
            } else if (grew) {
                run->error = "読んでいる間に書き足されました";
            } else {
                whole = true;
                run->answers.assign(answers.begin(), answers.end()); // no room to spare: a school's history is long
            }
        }
        // A writer may stop after any line; a whole line that is not a result's will never be one.
        run->beingWritten = (cut || whole) && stamped && Recent(*stamped) && !(whole && WrittenWholeHere(path, stamp));
        if (stamped && !run->beingWritten)
            keep.push_back({ stamp, run });
        return run;
    }

    // A folder read to its end is kept at once: a read cancelled later leaves it for the next. It is
    // settled when every file in it counts: then, until a file comes or goes, which changes the
    // folder's own time, the next read takes its runs without looking at its files one by one. A
    // results file is never rewritten where it stands (every writer creates it whole, or copies it
    // in under a new name), and a file that does not count is looked at again each time.
    void Keep(const Plan& plan, const std::vector<RunPtr>& runs, std::vector<Kept>&& keep)
    {
        if (cache == nullptr || plan.unchanged)
            return;
        const bool allCount = keep.size() == runs.size()
            && std::all_of(runs.begin(), runs.end(), [](const RunPtr& run) { return run->error.empty(); });
        RecordsCache::Folder& folder = cache->m_folders[plan.folder];
        folder.settled = allCount && plan.settledLong ? plan.modifiedNs : std::nullopt;
        folder.files = std::move(keep);
    }

    void KeepOnly(const std::vector<std::string>& folders)
    {
        if (cache == nullptr)
            return;
        cache->m_counts = counts;
        const std::set<std::string> these(folders.begin(), folders.end());
        std::erase_if(cache->m_folders, [&these](const auto& folder) { return !these.contains(folder.first); });
    }
};

std::optional<std::vector<std::vector<RunPtr>>> ReadFolders(
    const std::vector<std::string>& folders, const RecordsProgress& progress, RecordsCache* cache)
{
    FolderReader reader;
    reader.cache = cache;
    reader.nowSeconds = EpochSeconds(System().Now());
    std::vector<FolderReader::Plan> plans;
    std::size_t total = 0;
    for (const std::string& folder : folders) {
        plans.push_back(reader.PlanFor(folder));
        total += plans.back().Files();
        reader.counts.listed += plans.back().unchanged ? 0 : 1;
    }
    std::vector<std::vector<RunPtr>> read(folders.size());
    std::size_t done = 0;
    std::size_t nextReport = 0;
    const auto goOn = [&] {
        if (!progress || done < nextReport)
            return true;
        nextReport = done + 256;
        return progress(done, total);
    };
    for (std::size_t f = 0; f < folders.size(); ++f) {
        FolderReader::Plan& plan = plans[f];
        if (!goOn())
            return std::nullopt;
        if (plan.unchanged) {
            for (const FolderReader::Kept& kept : plan.before->files)
                read[f].push_back(kept.run);
            reader.counts.kept += plan.before->files.size();
            done += plan.before->files.size();
            continue;
        }
        const std::vector<FolderReader::Kept>* kept = plan.before != nullptr ? &plan.before->files : nullptr;
        std::vector<FolderReader::Kept> keep;
        read[f].reserve(plan.listed.size());
        for (RunRecord& run : plan.listed) {
            if (!goOn())
                return std::nullopt;
            ++done;
            const std::string path = InFolder(folders[f], run.name);
            if (RunPtr found = reader.Run(std::move(run), path, kept, keep))
                read[f].push_back(std::move(found));
        }
        plan.listed = {};
        reader.Keep(plan, read[f], std::move(keep));
    }
    if (progress && !progress(total, total))
        return std::nullopt;
    reader.KeepOnly(folders);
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
