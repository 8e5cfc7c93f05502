#pragma once

#include "engine/base/Folders.h"
#include "engine/base/Platform.h"
#include "engine/formats/ResultsFile.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The history of runs, read back from the results files: what the teacher's records window shows
// and what "practise the misses" drills. The figures of runs are in Figures.h.

// A results file modified this many seconds before or after now may still be being written: by
// another machine on the share, or by a tool that syncs the folder, which may write a whole line at a
// time, so that a file ending in a line end is no proof that it is whole. After that, a file cut
// short is cut short for good. Either side of now, since a share's clock may run a little ahead of
// this machine's. A file this program wrote itself is whole at once (WrittenWholeHere).
inline constexpr int kBeingWrittenSeconds = 10;

// One results file.
struct RunRecord {
    std::string name; // the file name, such as kekka20240309140507_2.csv
    LocalDateTime when; // from the name
    std::int32_t suffix = 1; // 2 for _2 ...
    // A sync service's mark where the file is its conflict copy of a run (ResultsName::copy): a run
    // of its own, after the one of the name without it.
    std::string copy;
    // Empty when the file parses; else why not, in plain Japanese, and the run has no answers.
    std::string error;
    // The file was modified moments ago (kBeingWrittenSeconds) by another writer, and holds a
    // results file so far, whole or cut short: a run still being written, not a broken file. It
    // counts in no figure and is read again next time; `error` says where it is cut, if it is.
    bool beingWritten = false;
    std::vector<RecordedAnswer> answers;
};

// Whether a run counts in the figures (the summaries, the grids, the chart, the class's rows, the
// practice): its file read whole, not being written, and with an answer at least. A run stopped
// before its first answer is listed with why, as a file that cannot be read is.
bool Counts(const RunRecord& run);

// Why a run counts in no figure, with its file's name: "読めません：<why>（kekka….csv）",
// "書き込み中（kekka….csv）" or "答える前に終わりました（kekka….csv）"; empty for a run that counts.
std::string RunNote(const RunRecord& run);

// The order in which runs were made: by the date and time of the name, then by _N, then a sync
// service's conflict copies after the file of their name.
bool MadeBefore(const RunRecord& a, const RunRecord& b);
std::vector<const RunRecord*> OldestFirst(std::vector<const RunRecord*> runs);

// Runs once read are shared, never changed: between the window that shows them and the cache that
// keeps them for the next read, across threads.
using RunPtr = std::shared_ptr<const RunRecord>;

// Called every few hundred files with the files read so far and their number; false cancels. A
// read with many files in flight may call it from any of its threads, one at a time.
using RecordsProgress = std::function<bool(std::size_t done, std::size_t total)>;

// How many files a read has in flight at once (RunInFlight): a share answers each operation after a
// few milliseconds, and answers many at a time. On a share that answers after 5 ms, a class of 30
// (6,000 files) takes 3.3 s with 32, 2.5 s with 48 and 1.1 s with 64 (tests/bench/slow-share-bench.sh):
// what a client knows of a folder's files from listing it lasts a second (FUSE's and the kernel
// SMB client's own), and a read that outlasts it asks again for every name, one at a time a folder.
inline constexpr std::size_t kReadsInFlight = 64;

// The results files read before, kept for the next read of the same folders: a file found again
// under its path with the same size and modification time is taken from here, not read again. A
// file still being written is not kept. Use it from one thread at a time.
class RecordsCache {
public:
    // What the last read did: the files it read, the files it took from here, and the folders it
    // looked into file by file (the others were as the cache had them).
    struct Counts {
        std::size_t read = 0;
        std::size_t kept = 0;
        std::size_t listed = 0;
    };
    const Counts& LastRead() const { return m_counts; }
    // The files kept now.
    std::size_t Size() const;

private:
    friend struct FolderReader;
    struct Kept {
        PathStamp stamp;
        RunPtr run;
    };
    struct Folder {
        // The folder's own modification time, when every file in it counted and it had not changed
        // for a while: until a file comes or goes, its files are the ones kept.
        std::optional<std::int64_t> settled;
        std::vector<Kept> files; // newest first, as the runs are
    };
    std::map<std::string, Folder> m_folders;
    Counts m_counts;
    // Held by the read that uses the cache. A cache assigned afresh is free.
    struct InUse {
        std::mutex mutex;
        InUse() = default;
        InUse(const InUse&) { }
        InUse& operator=(const InUse&) { return *this; }
    };
    InUse m_inUse;
};

// Every results file of the folder, newest first (by the date and time of the name, then _N).
// Nothing when cancelled. A folder that cannot be read has no results files; a file listed that is
// gone when it is opened (a sync service moved it aside) is none. With a cache, the
// files unchanged since it was filled are not read again, and the cache keeps this read's files.
//
// Unchanged: a file listed again with the size and modification time it had. A folder on a local
// file system whose own modification time is the one it had, when every file in it counted, is
// taken as the cache has it without a look at its files; on a network or FUSE file system
// (ReachedOverNetwork), where a folder's time may stay when a file comes, every folder is listed
// again and each file's stamp taken. Folders are listed, and files stamped and read, many at once
// (kReadsInFlight), with the results of a read one by one.
std::optional<std::vector<RunPtr>> ReadRecords(
    const std::string& folder, const RecordsProgress& progress = {}, RecordsCache* cache = nullptr);
// The same for several folders at once, with progress over all their files together: the runs of
// each folder, in the folders' order. After a read that was not cancelled, the cache keeps these
// folders only. `listErrors`, when given, gets for each folder the errno of a listing that failed
// (ENOENT: no folder there), else 0.
std::optional<std::vector<std::vector<RunPtr>>> ReadFolders(const std::vector<std::string>& folders,
    const RecordsProgress& progress = {}, RecordsCache* cache = nullptr, std::vector<int>* listErrors = nullptr);

// For tests only: the mount table the records judge folders by (instead of /proc/self/mounts),
// and how many files a read has in flight.
struct RecordsTestHooks {
    const char* mountTable = nullptr;
    std::size_t readsInFlight = kReadsInFlight;
};
extern RecordsTestHooks recordsTestHooks;
