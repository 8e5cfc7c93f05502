#pragma once

// What every save must keep, whatever the file holds, for the tests and the fuzz targets: each
// line of the file that is not a written key's line stays, in order and byte for byte with its
// line end; the only new lines are the written key lines and section headers; what was written
// reads back. Written from the writing rules, not from the writer: a line is taken apart here on
// its own terms.
#include "settings/IniFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The properties are not what is fuzzed: no coverage feedback from their own branches.
#if defined(__clang__)
#define INI_PROPERTY __attribute__((no_sanitize("coverage")))
#else
#define INI_PROPERTY
#endif

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};

namespace IniProperties {

// The file's lines, each with its line end.
INI_PROPERTY inline std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t lf = bytes.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// A line as text and line end: LF or CR LF, or on the last line a lone CR or nothing.
INI_PROPERTY inline std::pair<std::string_view, std::string_view> Parts(std::string_view line)
{
    std::size_t text = line.size();
    if (text > 0 && line[text - 1] == '\n')
        --text;
    if (text > 0 && line[text - 1] == '\r')
        --text;
    return { line.substr(0, text), line.substr(text) };
}

INI_PROPERTY inline bool SameNameAnyCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

INI_PROPERTY inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether `line` of the file holds the key `key`: the text before its first "=", blanks around it
// aside, is the key's name.
INI_PROPERTY inline bool HoldsKey(std::string_view line, std::string_view key)
{
    const std::string_view text = Parts(line).first;
    const std::size_t equals = text.find('=');
    return equals != std::string_view::npos && SameNameAnyCase(TrimBlanks(text.substr(0, equals)), key);
}

// Whether the file has a header of `section`: a line whose first byte but for blanks is "[",
// with the name up to the first "]", blanks around it aside.
INI_PROPERTY inline bool HasSection(std::string_view file, std::string_view section)
{
    for (const std::string_view line : Lines(file)) {
        const std::string_view text = TrimBlanks(Parts(line).first);
        const std::size_t close = text.find(']');
        if (!text.empty() && text.front() == '[' && close != std::string_view::npos
            && SameNameAnyCase(TrimBlanks(text.substr(1, close - 1)), section))
            return true;
    }
    return false;
}

// `line` of the saved file stands where `old` stood: the same bytes, but for a line end that a
// last line without one gets when a line is added after it.
INI_PROPERTY inline bool Stands(std::string_view old, std::string_view line, bool followed)
{
    if (line == old)
        return true;
    const auto [text, end] = Parts(old);
    return followed && (end.empty() || end.back() != '\n') && line == std::string(text) + "\r\n";
}

// Why `after` is not `before` with only the entries' lines written: empty when it is.
INI_PROPERTY inline std::string WhyNotKept(
    std::string_view before, std::string_view after, const std::vector<IniEntry>& entries)
{
    const auto old = Lines(before);
    const auto now = Lines(after);
    std::size_t kept = 0; // lines of `old` found in `now`, in order
    std::size_t added = 0;
    for (std::size_t n = 0; n < now.size(); ++n) {
        const std::string_view line = now[n];
        const bool followed = n + 1 < now.size();
        if (kept < old.size() && Stands(old[kept], line, followed)) {
            ++kept;
            continue;
        }
        bool written = false;
        for (const IniEntry& entry : entries) {
            const std::string keyLine = entry.key + "=" + entry.value;
            if (kept < old.size() && HoldsKey(old[kept], entry.key)
                && Stands(std::string(keyLine).append(Parts(old[kept]).second), line, followed)) {
                ++kept; // replaced in place, keeping its line end
                written = true;
                break;
            }
            if (line == keyLine + "\r\n" || line == "[" + entry.section + "]\r\n") {
                ++added;
                written = true;
                break;
            }
        }
        if (!written)
            return "line " + std::to_string(n + 1)
                + " of the saved file is neither kept nor written: " + std::string(line.substr(0, 80));
    }
    if (kept < old.size())
        return "line " + std::to_string(kept + 1) + " of the file is lost: " + std::string(old[kept].substr(0, 80));
    if (added > 2 * entries.size())
        return std::to_string(added) + " lines added for " + std::to_string(entries.size()) + " entries";
    return {};
}

// The file with the entries written one after the other.
INI_PROPERTY inline std::string Saved(std::string_view file, const std::vector<IniEntry>& entries)
{
    IniFile ini(file);
    for (const IniEntry& entry : entries)
        ini.Write(entry.section, entry.key, entry.value);
    return ini.Bytes();
}

// Why what follows the file after another header changes what a key reads as: empty when it
// changes nothing. Only the first section and the first key of a name count, so a key of a
// section that the file has reads as in the file; a key of a section it lacks, as what follows.
INI_PROPERTY inline std::string WhyLaterSectionsCount(std::string_view file, const std::vector<IniEntry>& keys)
{
    std::string more = std::string(file) + "\n[]\n";
    for (const IniEntry& section : keys) {
        more += "[" + section.section + "]\r\n";
        for (const IniEntry& key : keys)
            more += key.key + "=later\r\n";
    }
    const IniFile ini(file);
    const IniFile followed(more);
    for (const IniEntry& key : keys) {
        auto expected = ini.Read(key.section, key.key);
        if (!expected && !HasSection(file, key.section))
            expected = "later";
        if (followed.Read(key.section, key.key) != expected)
            return key.section + "/" + key.key + " reads as what follows the file";
    }
    return {};
}

} // namespace IniProperties
