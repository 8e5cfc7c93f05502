#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An INI file in its own bytes (code page 932 for this program), held whole as its lines, each
// with its own line end, and read and written by the settings file's rules. Writing changes only
// the lines it must; every other byte of the file stays as it was.
class IniFile {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;

    // A missing file when `bytes` is empty: every key is missing.
    explicit IniFile(std::string_view bytes = {});

    // The value of the first key of that name in the first section of that name (names compared
    // without regard to case), trimmed, with one pair of enclosing quotation marks removed, and
    // cut to 2047 bytes. Nothing when the section or the key is missing; an empty value is not
    // missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Replaces the key's line in place (keeping the line's end), or adds the key line after the
    // last line of its section that is not blank, or adds the section with the key at the end of
    // the file. New lines end in CR LF. Section and key names are plain names (no "=", brackets or
    // line breaks), and the value holds no line break.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    std::string Bytes() const;

private:
    // Where a key is, as indices into the lines; npos for what is missing.
    struct Place {
        std::size_t section; // the first header of the section's name
        std::size_t key; // the first line of the key's name in that section
        std::size_t lastFilled; // the section's last line that is not blank, while no key line is found
    };
    Place Find(std::string_view section, std::string_view key) const;
    // Gives a line that has none a line end, before a line is added after it.
    void EndLine(std::size_t line);

    std::vector<std::string> m_lines; // each with its line end: "\r\n", "\n", or at the file's end "\r" or none
};
