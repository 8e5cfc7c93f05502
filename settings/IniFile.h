#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class InputFile;
struct IniScan;

// An INI file in its own bytes (code page 932 for this program), read the way the settings file's
// rules say. The file is never held: each operation is a pass over it, a piece at a time, that
// keeps only what the keys asked for need, so memory stays flat for any line length or line count.
// Writing changes only the lines it must and copies every other byte of the file as it stands.
class IniFile {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;
    static constexpr std::size_t kPieceBytes = 65536;

    struct Key {
        std::string section;
        std::string key;
    };
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    using Sink = std::function<void(std::string_view)>;

    // A missing file: every key is missing.
    IniFile() = default;
    // A file held in memory.
    explicit IniFile(std::string bytes, std::size_t pieceBytes = kPieceBytes);
    // A file on disk, read at every operation; it must stay open while this lives.
    explicit IniFile(const InputFile& file, std::size_t pieceBytes = kPieceBytes);

    // For each key, in one pass: the value of the first key of that name in the first section of
    // that name (names compared without regard to case), trimmed, with one pair of enclosing
    // quotation marks removed, and cut to 2047 bytes. Nothing when the section or the key is
    // missing; an empty value is not missing. Raises IoError when the file cannot be read.
    std::vector<std::optional<std::string>> Read(const std::vector<Key>& keys) const;
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;

    // The file with the entries written one after the other, handed to `out` piece by piece. Each
    // replaces its key's line in place (keeping the line's end), or is added after the last line
    // of its section that is not blank, or adds its section at the end of the file. Lines keep
    // their own line ends; new lines end in CR LF. Section and key names are plain names (no "=",
    // brackets or line breaks). Raises IoError when the file cannot be read, or changed since it
    // was read.
    void Write(const std::vector<Entry>& entries, const Sink& out) const;

private:
    IniScan Find(const std::vector<Key>& keys) const;
    // Hands the bytes in [offset, offset + length) to `take`, a piece at a time; stops early at
    // the end of the file when `toEnd` (reading), raises when the file ends early otherwise.
    void Pieces(std::uint64_t offset, std::uint64_t length, bool toEnd,
        const std::function<void(const char*, std::size_t)>& take) const;

    std::string m_bytes;
    const InputFile* m_file = nullptr;
    std::size_t m_pieceBytes = kPieceBytes;
    mutable std::unique_ptr<char[]> m_buffer; // for a file on disk
};
