#pragma once

#include <optional>
#include <string>
#include <vector>

// An INI file as its lines, in the file's own bytes (code page 932 for this program). Reading
// finds a key the way the settings file's rules say; writing changes only the lines it must, so
// everything else in the file stays byte for byte.
class IniFile {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;

    IniFile() = default;
    explicit IniFile(const std::string& bytes);

    // The value of the first key of that name in the first section of that name (names compared
    // without regard to case), trimmed, with one pair of enclosing quotation marks removed, and cut
    // to 2047 bytes. Empty when the section or the key is missing; an empty value is not missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;

    // Replaces the key's line in place, or adds it to its section, or adds the section at the end.
    void Write(const std::string& section, const std::string& key, const std::string& value);

    // The file's bytes. Lines keep their own line ends; new lines end in CR LF.
    std::string Bytes() const;

private:
    struct Line {
        std::string text;
        std::string end;  // "\r\n", "\n" or "" for a last line without one
    };

    static void EndLine(Line& line);
    // Index of the section's header line, or npos.
    std::size_t FindSection(const std::string& section) const;

    std::vector<Line> m_lines;
};
