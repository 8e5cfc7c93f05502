/*
 * Matches the names of a class list to the folders on disk, reads the runs in them, and boils
 * those runs down to rows of figures, a drill and short texts. ReadClassRecords builds the
 * records; SheetOf turns them into rows through FiguresOf, taking rows over from an earlier sheet
 * where it can; ClassFactCells and then ClassPractiseFacts combine the rows of several pupils.
 * Rows and pupils are tied together by index alone, so their order must not change in between.
 * Runs are expected newest first throughout.
 */
#include "engine/ClassRecords.h"

#include "engine/ClassList.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Touches ASCII letters alone, whatever the locale. The bytes of Japanese characters in UTF-8 lie
// outside A to Z and pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // With both ends given, std::equal is false for names of different length instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The folders in the class folder, by name; hidden ones (a sync tool's) left out.
std::vector<std::string> SubFolders(const std::string& classFolder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(classFolder.c_str());
    // A class folder that cannot be opened counts as one without subfolders, so the listed pupils
    // still appear.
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
            // Flags of 0 follow a link to its target: a link to a folder counts as a folder, a
            // dangling one fails and does not.
            folder = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder)
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting fixes which folder FolderOf picks when several differ
    // only in case, and the order of the pupils not in the list.
    std::sort(names.begin(), names.end());
    return names;
}

// Where a listed name's folder is among the folders found: its very name, else the same name as a
// Windows share compares it; nothing when neither is there (yet).
std::optional<std::size_t> FolderOf(
    const std::string& name, const std::vector<std::string>& found, const std::vector<bool>& taken)
{
    // The exact name is sought through the whole list before case is ignored. With "KEN" and "Ken"
    // found, "Ken" gets the second, though the first would also match loosely.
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

// A plain count of days, so that adding and subtracting carries over the ends of months and years.
std::chrono::sys_days DaysOf(const Day& d)
{
    using namespace std::chrono;
    return sys_days { year { d.year } / month { static_cast<unsigned>(d.month) }
        / day { static_cast<unsigned>(d.day) } };
}

Day DayAt(std::chrono::sys_days days)
{
    const std::chrono::year_month_day ymd { days };
    return { static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
        static_cast<int>(static_cast<unsigned>(ymd.day())) };
}

bool AfterPeriod(const Period& period, const LocalDateTime& when) { return period.last && DayOf(when) > *period.last; }

// Pools the answers of the runs, so long runs weigh more: 9 of 10 and 1 of 30 give 10 of 40, 25
// percent, not the mean of 90 and 3.3. The runs must hold at least one answer between them, or
// this divides zero by zero.
double FirstTryPercent(const std::vector<const RunRecord*>& runs)
{
    std::int64_t answered = 0;
    std::int64_t firstTry = 0;
    for (const RunRecord* run : runs) {
        answered += static_cast<std::int64_t>(run->answers.size());
        firstTry += std::count_if(
            run->answers.begin(), run->answers.end(), [](const RecordedAnswer& a) { return a.firstTry; });
    }
    return 100.0 * static_cast<double>(firstTry) / static_cast<double>(answered);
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
        // Pupils and folders grow in step, since the runs are handed out by index below. A name
        // without a folder still adds a path, and the pupils without results may be erased only
        // after the runs are in place.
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

Day DayOf(const LocalDateTime& when) { return { when.year, when.month, when.day }; }

bool Period::Holds(const LocalDateTime& when) const
{
    // The time of day is dropped, so a run at 23:59 on the last day is still inside.
    const Day day = DayOf(when);
    return (!first || day >= *first) && (!last || day <= *last);
}

Period PeriodOf(PeriodKind kind, const LocalDateTime& now, Day from, Day to)
{
    const Day today = DayOf(now);
    switch (kind) {
    case PeriodKind::ThisWeek: {
        const std::chrono::sys_days days = DaysOf(today);
        // Days since Monday: c_encoding counts from Sunday.
        const std::chrono::days sinceMonday { (std::chrono::weekday { days }.c_encoding() + 6) % 7 };
        // Friday 15 March 2024 encodes as 5, and (5 + 6) % 7 = 4 days back is Monday 11 March; the
        // week ends on Sunday 17 March. A Sunday encodes as 0 and goes back 6 days, not forward.
        return { DayAt(days - sinceMonday), DayAt(days - sinceMonday + std::chrono::days { 6 }) };
    }
    case PeriodKind::ThisMonth:
        // Day 31 serves for shorter months too: days compare by year, month, then day, so 30 April
        // is within and 1 May is beyond. Such an end is a bound for comparing, not necessarily a
        // real date.
        return { Day { today.year, today.month, 1 }, Day { today.year, today.month, 31 } };
    case PeriodKind::All:
        return {};
    case PeriodKind::Range:
        return { std::min(from, to), std::max(from, to) };
    }
    return {};
}

std::vector<const RunRecord*> RunsIn(const std::vector<RunPtr>& newestFirst, const Period& period)
{
    // These pointers do not own the runs; they hold only while the caller keeps the RunPtrs alive.
    std::vector<const RunRecord*> runs;
    for (const RunPtr& run : newestFirst) {
        if (period.Holds(run->when))
            runs.push_back(run.get());
    }
    return runs;
}

PupilFigures FiguresOf(const std::vector<RunPtr>& newestFirst, const Period& period)
{
    PupilFigures figures;
    std::vector<const RunRecord*> counted; // newest first
    for (const RunPtr& run : newestFirst) {
        // Newest first, so the first run not after the period is the latest. It is taken before
        // the period's start is checked: with a single run on 8 March, the week from 11 March
        // shows no runs but still this last run.
        if (!figures.lastRun && !AfterPeriod(period, run->when))
            figures.lastRun = run->when;
        if (!period.Holds(run->when))
            continue;
        // Tested before the error, so a file still being written is not also counted as
        // unreadable.
        if (run->beingWritten)
            ++figures.beingWritten;
        else if (!run->error.empty())
            ++figures.unreadable;
        else
            counted.push_back(run.get());
    }
    figures.runs = static_cast<std::int32_t>(counted.size());
    figures.summary = Summarise(counted);
    figures.facts = FactCells(counted, figures.summary.medianTenthsX2);

    std::vector<const RunRecord*> answered; // oldest first
    for (auto it = counted.rbegin(); it != counted.rend(); ++it) {
        if (!(*it)->answers.empty())
            answered.push_back(*it);
    }
    if (answered.size() >= 2) {
        // Five runs give a half of 2: runs 0 and 1 against 3 and 4. At least two runs make the
        // half at least 1, and runs without answers are already out, so neither percentage divides
        // by zero.
        const auto half = static_cast<std::ptrdiff_t>(answered.size() / 2);
        const std::vector<const RunRecord*> earlier(answered.begin(), answered.begin() + half);
        const std::vector<const RunRecord*> later(answered.end() - half, answered.end());
        figures.trendPoints = static_cast<std::int32_t>(std::lround(FirstTryPercent(later) - FirstTryPercent(earlier)));
    }

    for (const auto& [fact, cell] : figures.facts) {
        if (cell.missed > 0)
            figures.mostMissed.emplace_back(fact, cell.missed);
    }
    // Stable: among facts missed as often, the facts' own order.
    std::stable_sort(figures.mostMissed.begin(), figures.mostMissed.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    if (figures.mostMissed.size() > kMostMissedShown)
        figures.mostMissed.resize(kMostMissedShown);
    return figures;
}

std::optional<ClassSheet> SheetOf(std::shared_ptr<const ClassRecords> records, const Period& period,
    const ClassSheet* earlier, const RecordsProgress& progress)
{
    // The flag is part of the key, so a pupil put on or taken off the list is figured again.
    std::map<std::pair<std::string, bool>, std::size_t> before;
    if (earlier != nullptr && earlier->period == period) {
        for (std::size_t i = 0; i < earlier->records->pupils.size(); ++i) {
            const PupilRecords& pupil = earlier->records->pupils[i];
            before.emplace(std::pair(pupil.name, pupil.listed), i);
        }
    }
    ClassSheet sheet { std::move(records), period, {} };
    // Read through the sheet, because the records parameter has been moved from and is empty now.
    const std::vector<PupilRecords>& pupils = sheet.records->pupils;
    sheet.rows.reserve(pupils.size());
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        // For 40 pupils this reports at 0, 16 and 32, and the call after the loop reports 40; that
        // last one can still cancel.
        if (progress && i % 16 == 0 && !progress(i, pupils.size()))
            return std::nullopt;
        const auto found = before.find(std::pair(pupils[i].name, pupils[i].listed));
        // Compares the RunPtrs, not what the runs hold: a run read again into a new object makes
        // its pupil's row be figured anew.
        if (found != before.end() && earlier->records->pupils[found->second].runs == pupils[i].runs)
            sheet.rows.push_back(earlier->rows[found->second]);
        else
            sheet.rows.push_back(FiguresOf(pupils[i].runs, period));
    }
    if (progress && !progress(pupils.size(), pupils.size()))
        return std::nullopt;
    return sheet;
}

std::string TrendText(const std::optional<std::int32_t>& points)
{
    if (!points)
        return "-";
    // The limits themselves count as change: 5 gives "↑ +5", -5 gives "↓ -5", while -4 gives "→
    // -4". The minus comes from to_string; just the plus is added by hand.
    const std::string arrow = *points >= kSteadyPoints ? "↑" : *points <= -kSteadyPoints ? "↓" : "→";
    return arrow + " " + (*points > 0 ? "+" : "") + std::to_string(*points);
}

std::string MostMissedText(const PupilFigures& figures)
{
    std::string text;
    for (const auto& [fact, missed] : figures.mostMissed)
        text += (text.empty() ? "" : " ") + FactText(fact);
    return text;
}

std::map<Fact, ClassFactCell> ClassFactCells(const std::vector<NamedFigures>& pupils)
{
    std::map<Fact, ClassFactCell> cells;
    for (const NamedFigures& pupil : pupils) {
        for (const auto& [fact, own] : pupil.figures->facts) {
            ClassFactCell& cell = cells[fact];
            // Goes up once per pupil, however often that pupil met the fact, because a pupil's
            // figures hold one cell for a fact.
            ++cell.asked;
            if (own.state == AnswerState::Missed)
                cell.missed.push_back(*pupil.name);
            else if (own.state == AnswerState::Slow)
                cell.slow.push_back(*pupil.name);
        }
    }
    return cells;
}

std::vector<Fact> ClassPractiseFacts(const std::map<Fact, ClassFactCell>& cells)
{
    // Points into the caller's map instead of copying the name lists; the map is not changed here,
    // so the pointers stay good.
    std::vector<std::pair<Fact, const ClassFactCell*>> ranked;
    for (const auto& [fact, cell] : cells) {
        if (cell.Count() > 0)
            ranked.emplace_back(fact, &cell);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // Pairs compare the total first, then the wrong ones: 6 pupils with none wrong come before
        // 5 with 3 wrong, and those before 5 with 1 wrong. Full ties keep the map's order through
        // the stable sort.
        return std::pair(a.second->Count(), a.second->missed.size())
            > std::pair(b.second->Count(), b.second->missed.size());
    });
    std::vector<Fact> facts;
    for (std::size_t i = 0; i < ranked.size() && i < kClassDrillFacts; ++i)
        facts.push_back(ranked[i].first);
    return facts;
}
