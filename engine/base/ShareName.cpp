/*
 * Holds a name against the rules of Linux and Windows file systems together, and words the first
 * rule it breaks. NameToSave puts the name through ShareNameProblem twice, before and after
 * WithExtension completes it. Names are handled as bytes of UTF-8, so lengths count bytes and case
 * is folded for ASCII letters only.
 */
#include "engine/base/ShareName.h"

#include <algorithm>

namespace {

// A folder or file name on Linux file systems and on Windows shares alike (bytes of UTF-8 here).
constexpr std::size_t kLongestName = 255;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlankAt(std::string_view text, std::size_t at)
{
    return text[at] == ' ' || text[at] == '\t' || text.substr(at).starts_with(kIdeographicSpace);
}

// A control character: C0, DEL, or C1 (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool HasControl(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because where char is signed the bytes of Japanese text would be negative and
        // pass for control characters.
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x20 || b == 0x7F)
            return true;
        if (b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, with or without an extension: Windows keeps
// them for devices.
bool IsDeviceName(std::string_view name)
{
    // Cut at the first dot, not the last: "con.tar.gz" is tested as "con". Without a dot, find
    // gives npos and the whole name is the stem.
    const std::string_view stem = name.substr(0, name.find('.'));
    for (const char* device : { "con", "prn", "aux", "nul" }) {
        if (SameOnAShare(stem, device))
            return true;
    }
    return stem.size() == 4 && (SameOnAShare(stem.substr(0, 3), "com") || SameOnAShare(stem.substr(0, 3), "lpt"))
        && stem[3] >= '1' && stem[3] <= '9';
}

std::string Quoted(const std::string& name) { return "「" + name + "」"; }

} // namespace

bool SameOnAShare(std::string_view a, std::string_view b)
{
    // Given both ends, equal compares the lengths too, so "con" does not match the start of
    // "cons".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<std::string> ShareNameProblem(const std::string& name, std::string_view noun)
{
    // Must come first: the tests of the first and last character below need at least one byte.
    if (name.empty())
        return "名前が空です";
    if (HasControl(name))
        return Quoted(name) + "には見えない制御文字があります";
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return Quoted(name) + "には \\ / : * ? \" < > | は使えません";
    if (name == "." || name == "..")
        return Quoted(name) + "は名前に使えません";
    if (IsBlankAt(name, 0))
        return Quoted(name) + "の最初に空白は使えません";
    if (name.back() == '.' || name.back() == ' ' || name.ends_with(kIdeographicSpace))
        return Quoted(name) + "の最後に点や空白は使えません";
    if (IsDeviceName(name))
        return Quoted(name) + "は Windows の" + std::string(noun) + "に使えません";
    // Bytes, not characters: 85 kana of three bytes each make 255 and pass, 86 make 258 and do
    // not.
    if (name.size() > kLongestName)
        return Quoted(name) + "は長すぎます（" + std::to_string(kLongestName) + " バイトまで）";
    return std::nullopt;
}

std::string WithExtension(const std::string& name, const std::vector<std::string>& extensions)
{
    for (const std::string& extension : extensions) {
        // Longer, not equal: a name that is nothing but ".pdf" has no stem and still gets the
        // extension.
        if (name.size() > extension.size()
            && SameOnAShare(std::string_view(name).substr(name.size() - extension.size()), extension))
            return name;
    }
    return extensions.empty() ? name : name + extensions.front();
}

SaveName NameToSave(const std::string& typed, const std::vector<std::string>& extensions)
{
    // The typed name is tested on its own because an extension can hide a fault: "" would become
    // ".pdf", and "a." would no longer end in a dot.
    if (auto problem = ShareNameProblem(typed, "ファイル名"))
        return { typed, std::move(problem) };
    std::string name = WithExtension(typed, extensions);
    // Again for the whole name: 252 typed bytes pass above, but with ".pdf" they are 256.
    auto problem = ShareNameProblem(name, "ファイル名");
    return { std::move(name), std::move(problem) };
}
