#pragma once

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

// The teacher's password as the settings file holds it: the key "passwordHash" of [Teacher], a hash
// only (settings/TeacherPassword.h). A missing key or an empty value is no password; any other value
// that is not such a hash is a damaged line, which keeps the program locked until it is deleted.
// A settings file that is not read holds no password, as it holds no other setting. A line can be
// checked only with libsodium, whose absence raises std::runtime_error (settings/TeacherPassword.h).
struct StoredPassword {
    enum class Kind { None, Hash, Damaged };
    Kind kind = Kind::None;
    std::string hash; // the line's value when kind is Hash
};
StoredPassword ReadTeacherPassword();

// The name of that line, for the words that tell the teacher how to remove it.
inline constexpr const char* kTeacherSection = "Teacher";
inline constexpr const char* kPasswordHashKey = "passwordHash";

// Writes the password's hash (empty: no password) to the settings file, and nothing else: every other
// line stays, the file is replaced the same way, and what SaveSettings refuses is refused the same
// way. std::invalid_argument for a text that is not a hash: the password itself never reaches the file.
void SaveTeacherPassword(const std::string& hash);

// A flag's value as a whole number: optional blanks, an optional sign and decimal digits within
// the signed 32-bit range, or hexadecimal after "$", "x", "X", "0x" or "0X" up to FFFFFFFF.
// Nothing when the text is not such a number.
std::optional<std::int32_t> ParseFlagNumber(const std::string& text);
