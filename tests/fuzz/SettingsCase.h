#pragma once

// One fuzz input read as a settings case: the four flags, a start-up path built from pieces, and
// the bytes of a settings file. The settings targets read their inputs the same way, so each one's
// corpus feeds the other.
#include "../settings/IniProperties.h"
#include "engine/base/Cp932.h"
#include "engine/base/Layout.h"
#include "engine/base/Platform.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pieces that start-up paths are made of, with their bytes in code page 932 (none for a
// character the code page lacks): characters whose second byte is "\\", the rules' own characters,
// line breaks, and a run that takes a path past the 2047 bytes that are read. Built from this table
// rather than converted, so that a path's bytes do not depend on the converter under test.
struct PathPiece {
    std::string_view utf8;
    std::optional<std::string_view> cp932;
};

inline const std::vector<PathPiece>& PathPieces()
{
    static const std::string longRun(700, 'x');
    static const std::vector<PathPiece> pieces = { { "/", "/" }, { "a", "a" }, { ".csv", ".csv" }, { " ", " " },
        { "\t", "\t" }, { "\"", "\"" }, { "'", "'" }, { "=", "=" }, { "[", "[" }, { "]", "]" }, { "\\", "\\" },
        { ";", ";" }, { "\r", "\r" }, { "\n", "\n" }, { std::string_view("\0", 1), std::string_view("\0", 1) },
        { "足し算", "\x91\xAB\x82\xB5\x8E\x5A" }, { "ソ", "\x83\x5C" }, { "表", "\x95\x5C" }, { "能", "\x94\x5C" },
        { "＼", "\x81\x5F" }, { "～", "\x81\x60" }, { "○", "\x81\x9B" }, { "×", "\x81\x7E" }, { "ｱ", "\xB1" },
        { longRun, longRun }, { "😀", std::nullopt }, { "¥", std::nullopt } };
    return pieces;
}

// The system with the program's folder where the target puts it: no look at /proc at every run.
class FuzzPlatform : public SystemPlatform {
public:
    std::string folder;
    std::string ProgramFolder() const override { return folder; }
};

// What a load gives for a file whose keys read as `values` (the start-up file, then the flags).
struct Loaded {
    std::string problemFile;
    bool flags[4];

    bool operator==(const Loaded& other) const
    {
        return problemFile == other.problemFile && std::equal(flags, flags + 4, other.flags);
    }
};

struct SettingsCase {
    static constexpr const char* kFlagKeys[] = { "kanji", "output", "shuffle", "color" };
    static constexpr bool kFlagDefaults[] = { false, true, false, false };

    bool flags[4];
    std::string path; // UTF-8, as the options dialog hands it over
    std::optional<std::string> pathBytes; // in code page 932; none when it has no such bytes
    std::string file;
    std::vector<IniEntry> entries; // what a save of `path` and `flags` writes, when it is saved

    SettingsCase(const std::uint8_t* data, std::size_t size)
    {
        FuzzedDataProvider input(data, size);
        for (bool& flag : flags)
            flag = input.ConsumeBool();
        pathBytes = "";
        for (int n = input.ConsumeIntegralInRange(0, 12); n > 0; --n) {
            const PathPiece& p = PathPieces()[input.ConsumeIntegralInRange<std::size_t>(0, PathPieces().size() - 1)];
            path += p.utf8;
            if (pathBytes && p.cp932)
                *pathBytes += *p.cp932;
            else
                pathBytes.reset();
        }
        file = input.ConsumeRemainingBytesAsString();

        entries.reserve(5);
        entries.push_back({ "File", "ini", pathBytes.value_or("") });
        for (int i = 0; i < 4; ++i)
            entries.push_back({ "Setting", kFlagKeys[i], flags[i] ? "1" : "0" });
    }

    // A save writes the path: the file can hold it, and it has no line break or NUL.
    bool Savable() const
    {
        return pathBytes && pathBytes->find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    }

    // A saved path reads back: it is not cut, and has no blanks or quotation marks at its ends
    // that reading takes off.
    bool Representable() const
    {
        if (!Savable() || pathBytes->size() > 2047)
            return false;
        const std::string& bytes = *pathBytes;
        if (bytes.empty())
            return true;
        const auto edge = [](char c) { return c == ' ' || c == '\t'; };
        if (edge(bytes.front()) || edge(bytes.back()))
            return false;
        return !(bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') && bytes.front() == bytes.back());
    }

    // The keys as `ini` reads them: the start-up file, then the flags.
    std::vector<std::optional<std::string>> ReadAll(const IniFile& ini) const
    {
        std::vector<std::optional<std::string>> values;
        values.reserve(entries.size());
        for (const IniEntry& entry : entries)
            values.push_back(ini.Read(entry.section, entry.key));
        return values;
    }

    // What a load gives for a file whose keys read as `values`.
    static Loaded LoadedFrom(const std::vector<std::optional<std::string>>& values)
    {
        Loaded loaded;
        loaded.problemFile = values[0] ? Cp932ToUtf8(*values[0]) : DefaultProblemFile();
        for (std::size_t i = 0; i < 4; ++i) {
            const auto number = values[i + 1] ? ParseFlagNumber(*values[i + 1]) : std::nullopt;
            loaded.flags[i] = number ? *number != 0 : kFlagDefaults[i];
        }
        return loaded;
    }

    // What a load of the saved file must give.
    Loaded SavedValues() const { return { path, { flags[0], flags[1], flags[2], flags[3] } }; }
};
