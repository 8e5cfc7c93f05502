#pragma once

#include "engine/base/ShareName.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A class: a folder, which may be on the school's network share or a synced folder, holding the
// class list and a folder of results files per pupil, named after the pupil. Every machine that
// points at the folder sees the same class; the share is the only thing they have in common.

// The class list's file name in the class folder: one name a line, code page 932, CR LF.
inline constexpr const char* kClassListName = "名簿.txt";

// Why a name cannot be a pupil's, in plain Japanese naming it, or nothing when it can: it becomes a
// folder name on every share a school may use. Refused: an empty name, a control character, any of
// \ / : * ? " < > | (which Windows servers refuse), "." or "..", a trailing dot or blank, a
// character code page 932 cannot hold, a name longer than a folder name may be, and a duplicate of
// one of `others` (compared as a Windows share compares names: ASCII letters without regard to case).
std::optional<std::string> PupilNameProblem(const std::string& name, const std::vector<std::string>& others);

// The class list as read from a class folder.
struct ClassList {
    std::vector<std::string> names; // in the list's order, UTF-8
    // Why the list could not be read ("" when it was, or when there is none: a new class). Lines
    // that are not a pupil's name are left out and counted in `skipped`.
    std::string error;
    int skipped = 0;
    // Something is at the list's name, read or not (a folder too): the folder is a class's.
    bool present = false;
    // The list as this machine read it last (KeptClassList), the class folder not answering.
    bool keptHere = false;
};

// <classFolder>/名簿.txt.
std::string ClassListPath(const std::string& classFolder);

// Reads <classFolder>/名簿.txt: a name a line, blank lines and blanks around a name ignored.
ClassList ReadClassList(const std::string& classFolder);

// The name of a class on this machine, for what it keeps of the class: the class folder's name and a
// number made from its whole path, so that two classes of one name stay apart ("1-2-0a1b2c3d").
std::string LocalNameOfClass(const std::string& classFolder);

// The class list as this machine last read it from the class folder, kept for when the folder
// cannot be reached: <settings folder>/名簿の控え.txt, the class folder on its first line, then the
// list as 名簿.txt holds it; of the class in use only, replaced when it changes. Raises IoError.
void KeepClassListHere(const std::string& classFolder, const std::vector<std::string>& names);
ClassList KeptClassList(const std::string& classFolder);

// Reads the class list, and keeps it here when it was read. Where it cannot be read, or is not there
// (a share not mounted leaves an empty mount point, or nothing), the list kept here instead, marked
// keptHere, when there is one.
ClassList ReadClassListOrKept(const std::string& classFolder);

// The conflict copies of the class list that a sync service left in the class folder, where two
// machines saved the list while they were apart (名簿.sync-conflict-<date>-<time>-<id>.txt,
// 名簿 (conflicted copy <date> <time>).txt ..., SyncCopies.h): their file names, sorted.
std::vector<std::string> ClassListConflicts(const std::string& classFolder);

// The class list with the names of its conflict copies taken in: the list's names in its order,
// then each copy's names that are not in it yet (as a Windows share compares names), in the
// copy's order, the copies in the order of ClassListConflicts. `error` names the first file that
// could not be read, `skipped` counts the lines of all of them that are no pupil's name.
ClassList MergedClassList(const std::string& classFolder);

// Writes the class list, replacing the file whole and atomically (a temporary file in the class
// folder, then a rename, a named temporary where the share has no O_TMPFILE or hard links). Raises
// IoError when it cannot be written, and std::invalid_argument with PupilNameProblem's text when a
// name cannot be a pupil's; nothing is written then.
void WriteClassList(const std::string& classFolder, const std::vector<std::string>& names);

// The folder of a pupil's results files: <classFolder>/<name>/.
std::string PupilFolder(const std::string& classFolder, const std::string& name);

// The pupils of a class folder and where their results are: what the records, the report and the
// class settings read of a class, each the same way.
struct ClassPupil {
    std::string name; // the name in the list, or the folder's name
    bool listed = true;
    std::string folder; // the pupil's folder of results (PupilFolder), there or not yet
    // Where the folder leads when it is a link to a folder outside the class folder (or to nothing
    // that can be found), else "": what it holds is read as the pupil's, as a teacher may keep a
    // folder elsewhere, but a run is written only inside the class folder.
    std::string outside = {};
};
struct ClassFolder {
    std::string folder; // the class folder read
    ClassList list;
    // The pupils of the list in its order, then every other folder in the class folder (hidden ones
    // left out) by its name, not in the list. A name of the list finds its folder as a Windows share
    // does where no folder has its very name (ASCII letters without regard to case).
    std::vector<ClassPupil> pupils;
    // The errno when the class folder cannot be listed; its list's pupils then have their own
    // names' folders, and there are no others.
    int error = 0;
};
// Reads the class list and lists the class folder, once each. Never raises.
ClassFolder ReadClassFolder(const std::string& classFolder);

// Where a pupil's folder in the class folder leads when it is a link out of the class folder: the
// folder it leads to, or "(見つかりません)" for a link to nothing; "" for a folder of the class, a
// link within it, or no folder at all yet.
std::string OutsideTheClass(const std::string& classFolder, const std::string& pupilFolder);

// Which of `folders` (names in the class folder) holds the pupil of this name: its very name, else
// the same name as a Windows share compares names; nothing when neither is there (yet). Folders
// already `taken` by another pupil are passed over.
std::optional<std::size_t> FolderOfName(
    const std::string& name, const std::vector<std::string>& folders, const std::vector<bool>& taken);
// Names compared as a Windows share compares them: SameOnAShare (engine/base/ShareName.h).
