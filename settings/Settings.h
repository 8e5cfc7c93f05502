#pragma once

#include "engine/formats/PracticeFile.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// A settings file that could not be written, or a start-up path it cannot hold.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file: settings folder + "pikuno.ini".
std::string SettingsPath();

// Reads the settings file into user.problemFile, the four flags and user.classFolder (ending in '/';
// empty, no class, when the key is missing or empty), each with its default when the file, its
// section or its key is missing. A file that is not read (not a regular file, larger than 1 MiB, a
// read error, or no memory left) gives every default. Never raises, never creates or
// changes the file. Returns why a settings file that is there was not read, for the log; nothing
// when it was read or is missing.
std::optional<std::string> LoadSettings();

// Writes the start-up problem file and the four flags to the settings file, keeping every other
// line of it byte for byte. The file is replaced whole and atomically, through its symbolic link
// when it is one; on failure it stays as it was and SettingsError is raised. A file that is there
// but is not read, that the user may not write, or that the save would take past what is read, is
// refused the same way. Sets nothing in the
// quiz state.
void SaveSettings(const std::string& startupProblemFile, bool kanji, bool output, bool shuffle, bool color);

// Writes the class folder (the key "folder" of the section [Class]; empty: no class) to the settings
// file, and nothing else: every other line stays, the file is replaced the same way, and what
// SaveSettings refuses is refused the same way. Sets nothing in the quiz state.
void SaveClassFolder(const std::string& classFolder);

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

// A flag's value as a whole number: optional blanks, an optional sign and decimal digits within
// the signed 32-bit range, or hexadecimal after "$", "x", "X", "0x" or "0X" up to FFFFFFFF.
// Nothing when the text is not such a number.
std::optional<std::int32_t> ParseFlagNumber(const std::string& text);
