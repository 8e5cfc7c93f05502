#include "settings/IniFile.h"

#include "engine/Cp932.h"
#include "engine/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SameName(std::string_view a, std::string_view b)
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

// Cuts a code page 932 text to at most `limit` bytes without splitting a double-byte character.
std::string CutTo(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t width = IsCp932Lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
    }
    return text.substr(0, i);
}

// A run of bytes, such as a key name or a value, seen with the blanks at both of its ends taken
// off, of which only the first `keep` bytes are held: its length and last byte are all the reading
// rules need from the rest. A line of any length is read through it in constant memory.
class TrimmedRun {
public:
    explicit TrimmedRun(std::size_t keep)
        : m_keep(keep)
    {
    }

    void Add(char c)
    {
        if (IsBlank(c)) {
            if (m_length > 0) { // blanks before the first other byte are no part of the run
                if (m_blanks.size() < m_keep)
                    m_blanks += c;
                ++m_pending;
            }
            return;
        }
        if (m_pending > 0) { // blanks inside the run, not at its end after all
            if (m_prefix.size() < m_keep)
                m_prefix.append(m_blanks, 0, m_keep - m_prefix.size());
            m_length += m_pending;
            m_pending = 0;
            m_blanks.clear();
        }
        if (m_prefix.size() < m_keep)
            m_prefix += c;
        ++m_length;
        m_last = c;
    }

    void Add(const char* p, std::size_t n)
    {
        const char* const end = p + n;
        while (p < end && (m_prefix.size() < m_keep || m_length == 0)) {
            if (!IsBlank(*p)) {
                Add(*p++);
                continue;
            }
            const char* blanks = p; // a run of blanks is taken at once, however long
            while (p < end && IsBlank(*p))
                ++p;
            if (m_length > 0) {
                const std::size_t room = m_keep - std::min(m_keep, m_blanks.size());
                m_blanks.append(blanks, std::min<std::size_t>(room, static_cast<std::size_t>(p - blanks)));
                m_pending += static_cast<std::uint64_t>(p - blanks);
            }
        }
        if (p == end)
            return;
        // The held bytes are complete: only the length and the last byte can change, so the
        // blanks at the end of the piece are all that needs looking at.
        const char* last = end;
        while (last > p && IsBlank(last[-1]))
            --last;
        if (last == p) {
            m_pending += static_cast<std::uint64_t>(end - p);
            return;
        }
        m_length += m_pending + static_cast<std::uint64_t>(last - p);
        m_pending = static_cast<std::uint64_t>(end - last);
        m_last = last[-1];
    }

    void Clear()
    {
        m_prefix.clear();
        m_blanks.clear();
        m_length = 0;
        m_pending = 0;
        m_last = '\0';
    }

    bool Is(std::string_view name) const { return m_length == name.size() && SameName(m_prefix, name); }
    // Longer than any name it can be held against.
    bool Overlong() const { return m_length > m_keep; }
    std::uint64_t Length() const { return m_length; }
    const std::string& Held() const { return m_prefix; }
    char Last() const { return m_last; }

private:
    std::size_t m_keep;
    std::string m_prefix;
    std::string m_blanks; // the first of the blanks after the last other byte
    std::uint64_t m_length = 0;
    std::uint64_t m_pending = 0;
    char m_last = '\0';
};

// The value of a key line from its run after the "=": one pair of enclosing quotation marks off,
// then the cut.
std::string ValueOf(const TrimmedRun& run)
{
    const std::string& held = run.Held();
    const std::uint64_t length = run.Length();
    const std::uint64_t cut = IniFile::kMaxValueBytes + 1; // one byte more tells CutTo that there is more
    if (length >= 2 && (held[0] == '"' || held[0] == '\'') && run.Last() == held[0])
        return CutTo(held.substr(1, std::min(length - 2, cut)), IniFile::kMaxValueBytes);
    return CutTo(held.substr(0, std::min(length, cut)), IniFile::kMaxValueBytes);
}

// Where a line lies in the file: its text from `offset`, then its end.
struct LinePlace {
    std::uint64_t offset = 0;
    std::uint64_t textBytes = 0;
    std::string end; // "\r\n", "\n", "\r" (a last line ending in a lone CR) or "" (no line end)
};

struct WantedKey {
    std::size_t section; // index in the scan's sections
    std::string name;
    bool found = false;
    LinePlace line;
    std::string value;
};

struct WantedSection {
    std::string name;
    bool seen = false;
    LinePlace lastFilled; // the header, or the section's last line that is not blank
};

// Splits bytes fed piece by piece into lines: a line ends at LF, and one CR just before the LF, or
// at the very end of the file, belongs to the line's end rather than its text. A CR at the end of
// a piece waits for the next one to know which it is.
template <class Lines> class LineSplitter {
public:
    explicit LineSplitter(Lines& lines)
        : m_lines(lines)
    {
    }

    void Feed(const char* piece, std::size_t size)
    {
        const char* p = piece;
        const char* const end = piece + size;
        while (p < end) {
            const char* lf
                = *p == '\n' ? p : static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = lf != nullptr ? lf : end;
            if (stop > p) {
                if (m_cr)
                    m_lines.Text("\r", 1);
                m_cr = stop[-1] == '\r';
                m_lines.Text(p, static_cast<std::size_t>(stop - p) - (m_cr ? 1 : 0));
            }
            if (lf == nullptr)
                break;
            const std::uint64_t at = m_offset + static_cast<std::uint64_t>(lf - piece);
            End(LinePlace { m_lineStart, at - m_lineStart - (m_cr ? 1 : 0), m_cr ? "\r\n" : "\n" });
            m_cr = false;
            m_lineStart = at + 1;
            p = lf + 1;
        }
        m_offset += size;
    }

    void Finish()
    {
        if (m_cr)
            End(LinePlace { m_lineStart, m_offset - 1 - m_lineStart, "\r" });
        else if (m_offset > m_lineStart)
            End(LinePlace { m_lineStart, m_offset - m_lineStart, "" });
    }

    std::uint64_t Bytes() const { return m_offset; }
    std::uint64_t Count() const { return m_count; }
    const LinePlace& Last() const { return m_last; }

private:
    void End(const LinePlace& place)
    {
        m_lines.End(place);
        m_last = place;
        ++m_count;
    }

    Lines& m_lines;
    std::uint64_t m_count = 0;
    LinePlace m_last;
    std::uint64_t m_offset = 0;
    std::uint64_t m_lineStart = 0;
    bool m_cr = false;
};

} // namespace

// What a pass found out about the keys asked for, and about the file's last line.
struct IniScan {
    std::vector<WantedSection> sections;
    std::vector<WantedKey> keys; // of all the sections: a handful
    std::uint64_t lines = 0;
    LinePlace lastLine;
    std::uint64_t bytes = 0;

    WantedSection* FindSection(std::string_view name)
    {
        for (WantedSection& section : sections)
            if (SameName(section.name, name))
                return &section;
        return nullptr;
    }

    WantedKey* FindKey(const WantedSection& section, std::string_view name)
    {
        for (WantedKey& key : keys)
            if (key.section == Index(section) && SameName(key.name, name))
                return &key;
        return nullptr;
    }

    std::size_t Index(const WantedSection& section) const
    {
        return static_cast<std::size_t>(&section - sections.data());
    }
};

namespace {

// Reads each line's text as it comes and keeps what the scan asked for. A line is a section
// header when its first byte that is not blank is "[" and a "]" follows; otherwise a key line when
// it holds a "=". Only what can still matter is looked at: outside the sections asked for, a line
// that does not start with "[" is passed over whole.
class LineReader {
public:
    LineReader(IniScan& scan, std::size_t sectionKeep, std::size_t keyKeep)
        : m_scan(scan)
        , m_sectionName(sectionKeep)
        , m_keyName(keyKeep)
        , m_value(IniFile::kMaxValueBytes + 2)
    {
    }

    void Text(const char* p, std::size_t n)
    {
        const char* const end = p + n;
        if (m_skip)
            return;
        if (!m_nonBlank) {
            while (p < end && IsBlank(*p))
                ++p;
            if (p == end)
                return;
            m_nonBlank = true;
            m_bracket = *p == '[';
            if (!m_bracket && m_current == nullptr) {
                m_skip = true;
                return;
            }
            if (m_bracket)
                m_keyName.Add(*p++); // "[a=1" is the key "[a"
        }
        if (!m_bracket) {
            KeyAndValue(p, end);
            return;
        }
        // Up to the first "]" the bytes are the section name; and, in case no "]" comes, a key line.
        const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
        const char* stop = close != nullptr ? close : end;
        m_sectionName.Add(p, static_cast<std::size_t>(stop - p));
        if (m_current != nullptr)
            KeyAndValue(p, stop);
        if (close != nullptr) {
            m_header = true;
            m_skip = true;
        }
    }

    void End(const LinePlace& place)
    {
        if (!m_nonBlank)
            return; // a blank line: nothing to learn, nothing to reset
        if (m_header) {
            m_current = nullptr;
            for (WantedSection& section : m_scan.sections)
                if (!section.seen && m_sectionName.Is(section.name))
                    m_current = &section;
            if (m_current != nullptr) {
                m_current->seen = true;
                m_current->lastFilled = place;
            }
        } else if (m_current != nullptr) {
            m_current->lastFilled = place;
            if (m_key != nullptr) {
                m_key->found = true;
                m_key->line = place;
                m_key->value = ValueOf(m_value);
            }
        }
        m_skip = m_nonBlank = m_bracket = m_header = m_equals = false;
        m_key = nullptr;
        m_sectionName.Clear();
        m_keyName.Clear();
        m_value.Clear();
    }

private:
    void KeyAndValue(const char* p, const char* end)
    {
        if (!m_equals) {
            const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
            m_keyName.Add(p, static_cast<std::size_t>((equals != nullptr ? equals : end) - p));
            if (equals == nullptr) {
                m_skip = !m_bracket && m_keyName.Overlong(); // no key asked for can be this long
                return;
            }
            m_equals = true;
            const std::size_t current = m_scan.Index(*m_current);
            for (WantedKey& key : m_scan.keys)
                if (key.section == current && !key.found && m_keyName.Is(key.name))
                    m_key = &key;
            if (m_key == nullptr) {
                m_skip = !m_bracket;
                return;
            }
            p = equals + 1;
        }
        if (m_key != nullptr)
            m_value.Add(p, static_cast<std::size_t>(end - p));
    }

    IniScan& m_scan;
    WantedSection* m_current = nullptr; // the first section of a name asked for, while in it
    bool m_skip = false;
    bool m_nonBlank = false;
    bool m_bracket = false;
    bool m_header = false;
    bool m_equals = false;
    WantedKey* m_key = nullptr; // the key asked for that this line holds
    TrimmedRun m_sectionName;
    TrimmedRun m_keyName;
    TrimmedRun m_value;
};

} // namespace

IniFile::IniFile(std::string bytes, std::size_t pieceBytes)
    : m_bytes(std::move(bytes))
    , m_pieceBytes(std::max<std::size_t>(pieceBytes, 1))
{
}

IniFile::IniFile(const InputFile& file, std::size_t pieceBytes)
    : m_file(&file)
    , m_pieceBytes(std::max<std::size_t>(pieceBytes, 1))
{
}

void IniFile::Pieces(std::uint64_t offset, std::uint64_t length, bool toEnd,
    const std::function<void(const char*, std::size_t)>& take) const
{
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_pieceBytes));
        const char* piece = nullptr;
        std::size_t got = 0;
        if (m_file == nullptr) {
            piece = m_bytes.data() + std::min<std::uint64_t>(offset, m_bytes.size());
            got = static_cast<std::size_t>(std::min<std::uint64_t>(want, m_bytes.size() - (piece - m_bytes.data())));
        } else {
            if (!m_buffer) // one piece of the file at most, kept for the next pass
                m_buffer.reset(new char[std::min<std::uint64_t>(m_file->Size(), m_pieceBytes)]);
            got = m_file->ReadAt(offset, m_buffer.get(), want);
            piece = m_buffer.get();
        }
        if (got == 0) {
            if (toEnd)
                return;
            throw IoError(EIO); // the file is shorter than when it was read
        }
        take(piece, got);
        offset += got;
        length -= got;
    }
}

IniScan IniFile::Find(const std::vector<Key>& keys) const
{
    IniScan scan;
    scan.sections.reserve(keys.size());
    scan.keys.reserve(keys.size());
    std::size_t sectionKeep = 0;
    std::size_t keyKeep = 0;
    for (const Key& key : keys) {
        WantedSection* section = scan.FindSection(key.section);
        if (section == nullptr)
            section = &scan.sections.emplace_back(WantedSection { key.section, false, {} });
        if (scan.FindKey(*section, key.key) == nullptr)
            scan.keys.push_back(WantedKey { scan.Index(*section), key.key, false, {}, {} });
        sectionKeep = std::max(sectionKeep, key.section.size());
        keyKeep = std::max(keyKeep, key.key.size());
    }

    LineReader reader(scan, sectionKeep, keyKeep);
    LineSplitter<LineReader> lines(reader);
    const std::uint64_t size = m_file != nullptr ? m_file->Size() : m_bytes.size();
    Pieces(0, size, true, [&](const char* p, std::size_t n) { lines.Feed(p, n); });
    lines.Finish();
    scan.bytes = lines.Bytes();
    scan.lines = lines.Count();
    scan.lastLine = lines.Last();
    return scan;
}

std::vector<std::optional<std::string>> IniFile::Read(const std::vector<Key>& keys) const
{
    IniScan scan = Find(keys);
    std::vector<std::optional<std::string>> values;
    values.reserve(keys.size());
    for (const Key& key : keys) {
        WantedSection* section = scan.FindSection(key.section);
        const WantedKey* found = scan.FindKey(*section, key.key);
        values.push_back(section->seen && found->found ? std::optional<std::string>(found->value) : std::nullopt);
    }
    return values;
}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& key) const
{
    return Read({ Key { section, key } }).front();
}

void IniFile::Write(const std::vector<Entry>& entries, const Sink& out) const
{
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const Entry& entry : entries)
        keys.push_back({ entry.section, entry.key });
    IniScan scan = Find(keys);

    // What the entries do to the file's lines, worked out as if they were written one after the
    // other: the first key of a name is replaced, a key line added to a section goes after the
    // lines added to it before, and a section added at the end takes the later keys of its name.
    struct Added {
        std::string key;
        std::string line;
    };
    struct Change {
        LinePlace place;
        std::optional<std::string> text;
        bool endLine = false; // a line now follows it, so it must end in LF
        std::vector<Added> added;
    };
    struct NewSection {
        std::string name;
        std::vector<Added> lines;
    };
    std::vector<Change> changes; // a few: the keys' lines, their sections' last lines, the file's last line
    std::vector<NewSection> newSections;
    changes.reserve(2 * entries.size() + 1);
    auto changeAt = [&](const LinePlace& place) -> Change& {
        for (Change& change : changes)
            if (change.place.offset == place.offset)
                return change;
        return changes.emplace_back(Change { place, std::nullopt, false, {} });
    };
    auto addTo = [](std::vector<Added>& added, const Entry& entry, const std::string& line) {
        for (Added& a : added) {
            if (SameName(a.key, entry.key)) {
                a.line = line;
                return;
            }
        }
        added.push_back({ entry.key, line });
    };

    for (const Entry& entry : entries) {
        const std::string line = entry.key + "=" + entry.value;
        WantedSection& section = *scan.FindSection(entry.section);
        if (section.seen) {
            const WantedKey& key = *scan.FindKey(section, entry.key);
            if (key.found) {
                changeAt(key.line).text = line;
            } else {
                Change& after = changeAt(section.lastFilled);
                addTo(after.added, entry, line);
                after.endLine = true;
            }
            continue;
        }
        auto added = std::find_if(newSections.begin(), newSections.end(),
            [&](const NewSection& s) { return SameName(s.name, entry.section); });
        if (added != newSections.end()) {
            addTo(added->lines, entry, line);
            continue;
        }
        if (scan.lines > 0)
            changeAt(scan.lastLine).endLine = true;
        newSections.push_back({ entry.section, { { entry.key, line } } });
    }

    auto copy = [&](std::uint64_t offset, std::uint64_t length) {
        Pieces(offset, length, false, [&](const char* p, std::size_t n) { out(std::string_view(p, n)); });
    };
    std::sort(changes.begin(), changes.end(),
        [](const Change& a, const Change& b) { return a.place.offset < b.place.offset; });
    std::uint64_t done = 0;
    for (const Change& change : changes) {
        const std::uint64_t offset = change.place.offset;
        copy(done, offset - done);
        if (change.text)
            out(*change.text);
        else
            copy(offset, change.place.textBytes);
        const std::string_view end = change.place.end;
        const bool endsInLf = !end.empty() && end.back() == '\n';
        out(change.endLine && !endsInLf ? "\r\n" : end);
        for (const Added& added : change.added) {
            out(added.line);
            out("\r\n");
        }
        done = offset + change.place.textBytes + end.size();
    }
    copy(done, scan.bytes - done);
    for (const NewSection& section : newSections) {
        out("[" + section.name + "]\r\n");
        for (const Added& added : section.lines) {
            out(added.line);
            out("\r\n");
        }
    }
}
