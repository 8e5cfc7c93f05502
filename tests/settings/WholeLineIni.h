/*
 * Each line keeps its own ending beside its text, so Bytes() gives back exactly what the
 * constructor took until Write() changes something. Read() and Write() share one path:
 * FindSection() picks the first header that matches, then the lines below it are walked up to the
 * next header of whatever name. Names compare trimmed and without regard to ASCII case. The string
 * views passed between the helpers point into the lines and must not outlive a change to them.
 */
#pragma once

// The settings file's reading and writing rules written the plain way: the whole file held as its
// lines, each rule a line of string code. Slow and greedy, but easy to hold against the rules, so
// the tests and the fuzz target use it as the measure of the streaming IniFile.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The measure is not what is fuzzed: no coverage feedback from its own branches, which would only
// steer the fuzzer towards exercising it (and slow every run down).
#if defined(__clang__)
#define WHOLE_LINE_INI_PLAIN __attribute__((no_sanitize("coverage")))
#else
#define WHOLE_LINE_INI_PLAIN
#endif

class WholeLineIni {
public:
    WHOLE_LINE_INI_PLAIN explicit WholeLineIni(const std::string& bytes)
    {
        m_lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        std::size_t pos = 0;
        // A final LF starts no further line: "a\n" gives one line, and empty input gives none.
        while (pos < bytes.size()) {
            const std::size_t lf = bytes.find('\n', pos);
            Line line;
            if (lf == npos) {
                line.text = bytes.substr(pos);
                pos = bytes.size();
            } else {
                line.text = bytes.substr(pos, lf - pos);
                line.end = "\n";
                pos = lf + 1;
            }
            // Just one CR moves to the ending, even with no LF after it, so "a\r\r\n" keeps the
            // text "a\r".
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r" + line.end;
            }
            m_lines.push_back(std::move(line));
        }
    }

    WHOLE_LINE_INI_PLAIN std::optional<std::string> Read(const std::string& section, const std::string& key) const
    {
        const std::size_t header = FindSection(section);
        if (header == npos)
            return std::nullopt;
        for (std::size_t i = header + 1; i < m_lines.size() && !SectionName(m_lines[i].text); ++i) {
            const auto name = KeyName(m_lines[i].text);
            if (!name || !SameName(*name, key))
                continue;
            const std::string& text = m_lines[i].text;
            // The same first '=' that KeyName() splits at, so "a=b=c" has the value "b=c".
            std::string_view value = Trim(std::string_view(text).substr(text.find('=') + 1));
            // One matching pair of quotes comes off after the trim, so blanks inside it survive.
            // The size check keeps a lone quote from counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(CutTo(value, 2047));
        }
        return std::nullopt;
    }

    WHOLE_LINE_INI_PLAIN void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        const Line keyLine { key + "=" + value, "\r\n" };
        const std::size_t header = FindSection(section);
        if (header == npos) {
            // Without this a last line with no LF would run into the new header.
            if (!m_lines.empty())
                EndLine(m_lines.back());
            m_lines.push_back({ "[" + section + "]", "\r\n" });
            m_lines.push_back(keyLine);
            return;
        }
        // Starting at the header puts the first key of an empty section right below it. With
        // "[a]", "x=1", "", "[b]", this ends at 1 and the new key goes in at 2, above the blank
        // line.
        std::size_t lastFilled = header;
        std::size_t i = header + 1;
        for (; i < m_lines.size() && !SectionName(m_lines[i].text); ++i) {
            const auto name = KeyName(m_lines[i].text);
            if (name && SameName(*name, key)) {
                // The line keeps its ending, even a missing one, but its old spacing and key
                // spelling give way to the caller's.
                m_lines[i].text = keyLine.text;
                return;
            }
            if (!Trim(m_lines[i].text).empty())
                lastFilled = i;
        }
        EndLine(m_lines[lastFilled]);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1), keyLine);
    }

    WHOLE_LINE_INI_PLAIN std::string Bytes() const
    {
        std::string bytes;
        for (const Line& line : m_lines)
            bytes += line.text + line.end;
        return bytes;
    }

private:
    static constexpr std::size_t npos = std::string::npos;

    struct Line {
        std::string text;
        std::string end;
    };

    WHOLE_LINE_INI_PLAIN static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

    WHOLE_LINE_INI_PLAIN static std::string_view Trim(std::string_view text)
    {
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && IsBlank(text[begin]))
            ++begin;
        while (end > begin && IsBlank(text[end - 1]))
            --end;
        return text.substr(begin, end - begin);
    }

    WHOLE_LINE_INI_PLAIN static bool SameName(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    }

    // The first ']' closes the name and what follows is ignored: "[ a ] x" gives "a". Without a
    // ']' the line is no header, so "[x=1" counts as a key.
    WHOLE_LINE_INI_PLAIN static std::optional<std::string_view> SectionName(std::string_view line)
    {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() != '[')
            return std::nullopt;
        const std::size_t close = text.find(']');
        if (close == npos)
            return std::nullopt;
        return Trim(text.substr(1, close - 1));
    }

    WHOLE_LINE_INI_PLAIN static std::optional<std::string_view> KeyName(std::string_view line)
    {
        const std::size_t equals = line.find('=');
        if (equals == npos || SectionName(line))
            return std::nullopt;
        return Trim(line.substr(0, equals));
    }

    // Steps by whole characters, taking the Shift-JIS lead bytes as two wide, so a cut never
    // splits a pair. With a limit of 2047 and a pair starting at 2046, it returns 2046 bytes.
    WHOLE_LINE_INI_PLAIN static std::string_view CutTo(std::string_view text, std::size_t limit)
    {
        if (text.size() <= limit)
            return text;
        std::size_t i = 0;
        while (i < limit) {
            // Plain char may be signed, and bytes from 0x80 up would then fail the range checks.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const std::size_t width = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
            if (i + width > limit)
                break;
            i += width;
        }
        return text.substr(0, i);
    }

    WHOLE_LINE_INI_PLAIN std::size_t FindSection(const std::string& section) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const auto name = SectionName(m_lines[i].text);
            if (name && SameName(*name, section))
                return i;
        }
        return npos;
    }

    WHOLE_LINE_INI_PLAIN static void EndLine(Line& line)
    {
        if (line.end.empty() || line.end.back() != '\n')
            line.end = "\r\n";
    }

    // In file order; only the last line may lack an LF.
    std::vector<Line> m_lines;
};
