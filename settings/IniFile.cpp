/*
 * Finds, reads and changes keys in an INI file held as raw lines, so that joining the lines gives
 * back the bytes that were not edited. The constructor splits after each LF; Read and Write both
 * begin with Find, which walks the lines afresh each time, so no index has to be kept in step with
 * an edit. The helpers return views into a line, good only until that line changes.
 */
#include "settings/IniFile.h"

#include "engine/base/Cp932.h"

#include <algorithm>

namespace {

constexpr std::size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only, whatever the locale. The comparison takes both ends, so names of
    // different lengths do not match.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A line without its end: the LF, and a CR before it or, on the file's last line, at its end.
std::string_view TextOf(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A header's first byte that is not blank is "[", and a "]" follows it.
std::optional<std::string_view> SectionName(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == npos)
        return std::nullopt;
    // Text after the "]" is ignored: "[ Sound ] x" gives "Sound".
    return Trim(text.substr(1, close - 1));
}

// A line that is not a header is a key line when it holds a "=".
std::optional<std::string_view> KeyName(std::string_view text)
{
    // The first "=" divides the line, so "a=b=c" is the key "a" with the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == npos)
        return std::nullopt;
    return Trim(text.substr(0, equals));
}

std::string ValueOf(std::string_view text)
{
    // Needs a line with a "=", which Find makes sure of. Trimming comes before the quotation marks
    // are taken off, so blanks inside them are kept; a lone mark is too short to be a pair and
    // stays.
    std::string_view value = Trim(text.substr(text.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::kMaxValueBytes) {
        // Cut without splitting a double-byte character.
        std::size_t end = 0;
        // With 2046 bytes taken, a double-byte character would make 2048, so the cut falls at
        // 2046. The index stays inside the value, which is at least 2048 bytes long here while end
        // is at most 2047.
        for (;;) {
            const std::size_t width = IsCp932Lead(static_cast<unsigned char>(value[end])) ? 2 : 1;
            if (end + width > IniFile::kMaxValueBytes)
                break;
            end += width;
        }
        value = value.substr(0, end);
    }
    return std::string(value);
}

} // namespace

IniFile::IniFile(std::string_view bytes)
{
    m_lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::size_t size = lf == npos ? bytes.size() : lf + 1;
        m_lines.emplace_back(bytes.substr(0, size));
        bytes.remove_prefix(size);
    }
}

IniFile::Place IniFile::Find(std::string_view section, std::string_view key) const
{
    Place place { npos, npos, npos };
    for (std::size_t i = 0; i < m_lines.size() && place.section == npos; ++i) {
        const auto name = SectionName(TextOf(m_lines[i]));
        // The header counts as filled, so a key added to an empty section goes right below it.
        if (name && SameName(*name, section))
            place.section = place.lastFilled = i;
    }
    if (place.section == npos)
        return place;
    for (std::size_t i = place.section + 1; i < m_lines.size(); ++i) {
        const std::string_view text = TextOf(m_lines[i]);
        // Tested before the key, so a header holding a "=" still ends the section.
        if (SectionName(text))
            break;
        const auto name = KeyName(text);
        if (name && SameName(*name, key)) {
            place.key = i;
            break;
        }
        // In "[a]", "x=1", an empty line, "[b]", this stops at "x=1", and a new key goes above the
        // empty line.
        if (!Trim(text).empty())
            place.lastFilled = i;
    }
    return place;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const
{
    const Place place = Find(section, key);
    if (place.key == npos)
        return std::nullopt;
    return ValueOf(TextOf(m_lines[place.key]));
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string keyLine = std::string(key).append("=").append(value);
    const Place place = Find(section, key);
    if (place.key != npos) {
        std::string& line = m_lines[place.key];
        // Replaces the text up to the line end, so old spacing and quotation marks go. The value
        // is written as given: outer blanks without quotation marks are lost when it is read back.
        line.replace(0, TextOf(line).size(), keyLine);
    } else if (place.section != npos) {
        // Without this, a key added after a last line that has no end would run on from its text.
        EndLine(place.lastFilled);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(place.lastFilled + 1), keyLine + "\r\n");
    } else {
        if (!m_lines.empty())
            EndLine(m_lines.size() - 1);
        m_lines.push_back(std::string("[").append(section).append("]\r\n"));
        m_lines.push_back(keyLine + "\r\n");
    }
}

std::string IniFile::Bytes() const
{
    std::size_t size = 0;
    for (const std::string& line : m_lines)
        size += line.size();
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : m_lines)
        bytes += line;
    return bytes;
}

void IniFile::EndLine(std::size_t line)
{
    std::string& text = m_lines[line];
    if (!text.empty() && text.back() == '\n')
        return;
    // Drops a lone CR first, so "a\r" becomes "a\r\n" and not "a\r\r\n".
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    text += "\r\n";
}
