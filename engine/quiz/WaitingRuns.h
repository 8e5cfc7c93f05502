#pragma once

#include "engine/base/Platform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Runs of a class kept on this machine until they are in their pupils' folders. Every run of a
// class is kept here first, on the machine's own disk, and then put into the class folder, off the
// GUI thread: a share that stalls, goes away, or is left while it hangs (the program closed, the
// machine switched off) loses no run, and the run reaches the share once, when it answers again.
//
// They wait in the user's data folder (the results folder of the layout):
//   送れなかった結果/<class>/クラスのフォルダー.txt     the class folder they are for (code page 932, CR LF)
//   送れなかった結果/<class>/<pupil>/kekka<stamp>.csv   each run, under the results file's own names
// <class> is the class folder's name and a number made from its path, so that two classes of the
// same name wait apart.

inline constexpr const char* kWaitingRunsFolder = "送れなかった結果";

// A run kept here.
struct WaitingRun {
    std::string classFolder; // ending in '/'
    std::string pupil;
    std::string path; // its file here
    bool operator==(const WaitingRun&) const = default;
};

// Keeps the bytes of a pupil's run made at `when` here, whole, never over another file (the
// results file's names: kekka<stamp>.csv, _2 ...); returns its path. Raises IoError.
std::string KeepRunHere(
    const std::string& classFolder, const std::string& pupil, const LocalDateTime& when, const std::string& bytes);

// The runs waiting here for the class folder, or for every class when it is empty: by class, pupil
// and name. Never raises: what cannot be read waits on, unseen.
std::vector<WaitingRun> WaitingRuns(const std::string& classFolder = "");

// Puts a waiting run into its pupil's folder of the class (RunResultsFolder), once: where a file of
// its own series there (kekka<stamp>.csv, _2 ..., a sync service's copy of one) holds its very
// bytes already (it was put there before, and this machine went down before it let go of its copy),
// nothing more is written; else it is created there as a new results file (CreateUnique: never over
// another file, and read back whole and its own before it counts). The copy here goes only then.
// Returns the file's path in the pupil's folder; nothing when another sender (a thread of this
// program, or another program on this machine) is putting the run there at this moment, or has
// already. Raises IoError when the class folder cannot take it: the run waits on.
std::optional<std::string> SendWaitingRun(const WaitingRun& run);

// What a round of sending came to.
struct SentRuns {
    std::size_t sent = 0;
    std::size_t waiting = 0; // left waiting: the share refused them, or they are another sender's
    std::string error; // the first refusal, in the error report's words; empty when none
};

// Sends every run waiting for the class folder (for every class when empty), oldest first. Never
// raises.
SentRuns SendWaitingRuns(const std::string& classFolder = "");
