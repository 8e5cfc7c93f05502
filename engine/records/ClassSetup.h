#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The teacher's class settings saved: the class list written, the folders of the pupils renamed in
// it moved along, and the pupil at this machine kept where they still are. The class folder itself
// is kept in the settings file, which the caller writes after (the engine does not reach it).

// A name of the list as the teacher leaves it, with the name its folder of results had when the list
// was read ("" for a name added since); after a save, the name its folder has now.
struct ListedName {
    std::string name;
    std::string folder;
    bool operator==(const ListedName&) const = default;
};

struct ClassSetup {
    std::string folder; // the class folder chosen; empty for no class
    std::vector<ListedName> names; // the list, as it stands
    bool writeList = false; // the list was changed: write it, and move the renamed pupils' folders
    // The class folder in use at this machine until now, and the pupil chosen at it.
    std::string folderInUse;
    std::string pupilInUse;
    // Conflict copies of the list (ClassListConflicts) whose names the list takes in: removed once
    // the list is written, so that a class is not told of them again.
    std::vector<std::string> takenCopies {};
};

// What the save leaves.
struct ClassSetupDone {
    std::string folder; // the class folder as the settings and the quiz state keep it (ending in '/'), or ""
    std::vector<ListedName> names; // each with its folder's name now
    // The pupil at this machine now: the same child under a new name, none when they have left the
    // list or the class is another.
    std::string pupil;
};

// Why a save changed nothing, in plain Japanese; or, where putting things back failed as well,
// where they are now.
class ClassSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Saves the class as set up: with `writeList`, every renamed pupil's folder first takes its new name
// (in an order in which no rename waits on a name another still holds; two pupils who swap names
// pass through a name of the class folder that nothing holds), then the list is written whole. All
// or nothing: a new name that another folder of the class holds (compared as a share compares
// names), a folder that cannot be renamed, or a list that cannot be written puts back the folders
// already renamed and raises ClassSetupError, leaving the class folder as it was. A pupil without a
// folder yet has nothing to move. The conflict copies taken in go after the list is written (one that
// cannot be removed stays, and is found again). Raises std::invalid_argument, with PupilNameProblem's text, for a
// name that cannot be a pupil's, before anything is done.
ClassSetupDone SetUpClass(const ClassSetup& setup);
