#include "engine/records/ClassSetup.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/formats/ClassList.h"

#include <algorithm>

namespace {

// Where a pupil's folder stands while two pupils swap names.
constexpr const char* kAsideName = "名前を変えている途中";

std::string Quoted(const std::string& name) { return "「" + name + "」"; }

// A pupil's folder to move from the name it has to the name of the list.
struct Move {
    std::string from; // in the class folder, now
    std::string to;
    std::string before; // the name the pupil had, for the teacher
};

std::string Refusal(const Move& move, const std::string& why)
{
    return Quoted(move.before) + "の結果のフォルダーを" + Quoted(move.to) + "に変えられません（" + why + "）";
}

constexpr const char* kNothingSaved = "\n何も保存していません";

// The moves of the renamed pupils who have a folder, each found as the records find it. Raises
// ClassSetupError, before anything is moved, when a new name is held by a folder that no move of
// this save takes away.
std::vector<Move> PlanMoves(const std::string& classFolder, const std::vector<ListedName>& names)
{
    std::vector<Move> moves;
    const bool any = std::any_of(
        names.begin(), names.end(), [](const ListedName& n) { return !n.folder.empty() && n.folder != n.name; });
    if (!any)
        return moves;
    const FolderListing listing = ListFolder(classFolder, EntryKinds::Looked);
    if (listing.error != 0)
        throw ClassSetupError(
            "クラスのフォルダー " + classFolder + " を読めません（" + UnreadableFolderText(listing.error) + "）");
    const std::vector<std::string> folders = NamesOf(listing, EntryKind::Folder);
    std::vector<bool> taken(folders.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].folder.empty())
            continue;
        const auto at = FolderOfName(names[i].folder, folders, taken);
        if (!at)
            continue; // no folder yet: nothing to take along
        taken[*at] = true;
        if (names[i].folder != names[i].name && folders[*at] != names[i].name)
            moves.push_back({ folders[*at], names[i].name, names[i].folder });
    }
    std::vector<std::string> clashes;
    for (const Move& move : moves) {
        for (const FolderEntry& entry : listing.entries) {
            const bool leaves = std::any_of(
                moves.begin(), moves.end(), [&entry](const Move& other) { return other.from == entry.name; });
            if (entry.name != move.from && !leaves && SameOnAShare(entry.name, move.to)) {
                clashes.push_back(Refusal(move, "同じ名前のフォルダーがもうあります"));
                break;
            }
        }
    }
    if (!clashes.empty()) {
        std::string text;
        for (const std::string& clash : clashes)
            text += (text.empty() ? "" : "\n") + clash;
        throw ClassSetupError(text + kNothingSaved);
    }
    return moves;
}

// The renames done, to be put back when the save cannot be finished.
class Renames {
public:
    explicit Renames(std::string classFolder)
        : m_folder(std::move(classFolder))
    {
    }

    // Raises ClassSetupError, all put back, when the folder cannot take the name.
    void Do(const Move& move, const std::string& to)
    {
        std::string why;
        try {
            switch (RenameWithoutReplacing(InFolder(m_folder, move.from), InFolder(m_folder, to))) {
            case RenameOutcome::Renamed:
                m_done.push_back({ move.from, to, move.before });
                return;
            case RenameOutcome::NothingThere: // gone since it was listed: nothing to take along
                return;
            case RenameOutcome::NameHeld: // taken since it was listed
                why = "同じ名前のフォルダーがもうあります";
                break;
            }
        } catch (const IoError& e) {
            why = e.what();
        }
        throw ClassSetupError(Refusal(move, why) + PutBack() + kNothingSaved);
    }

    // Every folder under the name it had, the last moved first; "" or where those are that cannot
    // be put back, a line each.
    std::string PutBack()
    {
        std::string left;
        for (auto step = m_done.rbegin(); step != m_done.rend(); ++step) {
            bool back = false;
            try {
                back = RenameWithoutReplacing(InFolder(m_folder, step->to), InFolder(m_folder, step->from))
                    == RenameOutcome::Renamed;
            } catch (const IoError&) {
            }
            if (!back)
                left += "\n" + Quoted(step->before) + "の結果のフォルダーは" + Quoted(step->to) + "にあります";
        }
        m_done.clear();
        return left;
    }

private:
    struct Step {
        std::string from;
        std::string to;
        std::string before;
    };
    std::string m_folder;
    std::vector<Step> m_done;
};

// Moves every folder to its new name, each once no other pending move still holds that name; where
// every one waits on another (pupils who swap names), one steps aside first.
void MoveAll(const std::string& classFolder, std::vector<Move> pending, Renames& renames)
{
    while (!pending.empty()) {
        const auto ready = std::find_if(pending.begin(), pending.end(), [&pending](const Move& move) {
            return std::none_of(pending.begin(), pending.end(),
                [&move](const Move& other) { return &other != &move && SameOnAShare(other.from, move.to); });
        });
        if (ready != pending.end()) {
            renames.Do(*ready, ready->to);
            pending.erase(ready);
            continue;
        }
        Move& first = pending.front();
        const std::string aside = FolderName(FreeName(InFolder(classFolder, kAsideName), ""));
        renames.Do(first, aside);
        first.from = aside;
    }
}

} // namespace

ClassSetupDone SetUpClass(const ClassSetup& setup)
{
    ClassSetupDone done;
    done.folder = AsFolder(setup.folder);
    done.names = setup.names;
    if (setup.writeList) {
        std::vector<std::string> names;
        for (const ListedName& entry : setup.names) {
            if (const auto problem = PupilNameProblem(entry.name, names))
                throw std::invalid_argument(*problem);
            names.push_back(entry.name);
        }
        const std::vector<Move> moves = PlanMoves(setup.folder, setup.names);
        Renames renames(setup.folder);
        try {
            MoveAll(setup.folder, moves, renames);
        } catch (const IoError& e) { // no name to step aside under
            throw ClassSetupError(e.what() + renames.PutBack() + kNothingSaved);
        }
        try {
            WriteClassList(setup.folder, names);
        } catch (const IoError& e) {
            throw ClassSetupError(
                ClassListPath(setup.folder) + " に書き込めません（" + e.what() + "）" + renames.PutBack());
        }
        for (ListedName& entry : done.names)
            entry.folder = entry.name;
        // Only what is a conflict copy of the list goes, whatever the window was told.
        const std::vector<std::string> copies = ClassListConflicts(setup.folder);
        for (const std::string& copy : setup.takenCopies) {
            if (std::find(copies.begin(), copies.end(), copy) != copies.end())
                RemoveFile(InFolder(setup.folder, copy));
        }
    }

    // The child at this machine stays chosen in the same class, under the name the list gives them.
    std::string pupil = done.folder == AsFolder(setup.folderInUse) ? setup.pupilInUse : std::string();
    if (setup.writeList && !pupil.empty()) {
        const auto renamed = std::find_if(setup.names.begin(), setup.names.end(),
            [&pupil](const ListedName& entry) { return entry.folder == pupil; });
        if (renamed != setup.names.end())
            pupil = renamed->name;
    }
    const bool listed = std::any_of(
        done.names.begin(), done.names.end(), [&pupil](const ListedName& entry) { return entry.name == pupil; });
    done.pupil = listed ? pupil : std::string();
    return done;
}
