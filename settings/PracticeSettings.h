#pragma once

#include "engine/formats/PracticeFile.h"

#include <cstdint>
#include <string>

// What the settings file keeps of the pupil's own practice, beside the designed settings of
// Settings.h; read and written by the same reader and writer (settings/Settings.cpp).

// The pupil's own practice without a class: the section [Practice] of the settings file, "facts"
// (the problem file the set is read from, a path; empty: the default set), "count" and "fluency",
// and "use=0" while the practice is not offered (PracticeSetup::inUse).
struct PracticeSettings {
    std::string factsFile; // UTF-8
    std::int32_t count = kDefaultPracticeCount;
    std::int32_t fluencySeconds = kDefaultFluencySeconds;
    bool inUse = true;
    bool operator==(const PracticeSettings&) const = default;
};

// Reads [Practice]; a missing or damaged value is its default, and a file that is not read gives
// every default. Never raises, never creates or changes the file.
PracticeSettings LoadPracticeSettings();

// The settings file offers the practice without a class: LoadPracticeSetup("").InForce(), without
// reading the set from the file it names, which may be on another machine.
bool SettingsOfferPractice();

// Writes the keys of [Practice] and nothing else ("use" only where it is off or already there), as SaveClassFolder
// writes its key: every other line stays, the file is replaced the same way, and what SaveSettings refuses is refused
// the same way (a path that code page 932 cannot hold or that holds a line break, with its own text). Raises
// std::invalid_argument for a count or a fluency time that is not allowed.
void SavePracticeSettings(const PracticeSettings& practice);

// The setup of a pupil's practice: with a class (classFolder not empty) the class's practice file,
// which every machine of the class reads alike; without one, the settings file's, with its set read
// from the problem file it names. `error` says why the class's file or the set could not be read
// (the set is then the default one); `saved`, whether the class's file or the settings file's section
// is there.
PracticeRead LoadPracticeSetup(const std::string& classFolder);
