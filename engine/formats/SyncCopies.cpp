/*
 * Recognises conflict copies by peeling one known mark after another off the front of the text
 * until nothing is left. The mark takers work on their own copy of the view and move the caller's
 * only on a full match, so the next one can be tried from the same place. ConflictMark first cuts
 * away the stem and the extension; IsSyncTemporary is a separate test of prefixes and endings.
 */
#include "engine/formats/SyncCopies.h"

#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AllDigits(std::string_view text, std::size_t count)
{
    if (text.size() != count)
        return false;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// Takes `prefix` off the front of `text` when it is there.
bool Take(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Syncthing: .sync-conflict-<8 digits>-<6 digits>-<device id's first 7 letters and digits>.
bool TakeSyncthing(std::string_view& mark)
{
    std::string_view rest = mark;
    // The least size is 17: both digit groups, their two dashes and one character of the id. It
    // keeps the fixed indexes 8 and 15 below in range.
    if (!Take(rest, ".sync-conflict-") || rest.size() < 8 + 1 + 6 + 1 + 1)
        return false;
    if (!AllDigits(rest.substr(0, 8), 8) || rest[8] != '-' || !AllDigits(rest.substr(9, 6), 6) || rest[15] != '-')
        return false;
    rest.remove_prefix(16);
    std::size_t id = 0;
    while (id < rest.size() && IsAsciiAlnum(rest[id]))
        ++id;
    if (id == 0)
        return false;
    mark = rest.substr(id);
    return true;
}

// " (…conflicted copy …)": Nextcloud's and ownCloud's, or Dropbox's with "<name>'s " before it;
// Dropbox may number a second one " (1)".
bool TakeConflictedCopy(std::string_view& mark)
{
    std::string_view rest = mark;
    if (!Take(rest, " ("))
        return false;
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos)
        return false;
    const std::string_view inside = rest.substr(0, close);
    const std::size_t words = inside.find("conflicted copy");
    // Nextcloud and ownCloud begin with it; Dropbox names the one whose copy it is first.
    if (words == std::string_view::npos || (words != 0 && !inside.substr(0, words).ends_with("'s ")))
        return false;
    rest.remove_prefix(close + 1);
    if (rest.starts_with(" (")) {
        // Starts past the space and the bracket. For " (1)" n stops at 3, on the closing bracket,
        // and four characters go. Anything else stays in `rest` for the next round of
        // IsConflictMark.
        std::size_t n = 2;
        while (n < rest.size() && IsDigit(rest[n]))
            ++n;
        if (n > 2 && n < rest.size() && rest[n] == ')')
            rest.remove_prefix(n + 1);
    }
    mark = rest;
    return true;
}

// OneDrive: "-" and the machine's name (letters, digits, "-" and "_", as Windows names machines).
bool TakeMachineName(std::string_view& mark)
{
    std::string_view rest = mark;
    if (!Take(rest, "-"))
        return false;
    // Dashes belong to the name, so "-PC-1" is taken as one mark, not two.
    std::size_t n = 0;
    while (n < rest.size() && (IsAsciiAlnum(rest[n]) || rest[n] == '-' || rest[n] == '_'))
        ++n;
    if (n == 0 || n > 63)
        return false;
    mark = rest.substr(n);
    return true;
}

} // namespace

bool IsConflictMark(std::string_view mark)
{
    // Without this test the loop would be skipped and an empty text would pass as a mark.
    if (mark.empty())
        return false;
    // The three kinds begin with different characters, so the order of trying does not matter.
    // Each success shortens the text, so the loop ends.
    while (!mark.empty()) {
        if (!TakeSyncthing(mark) && !TakeConflictedCopy(mark) && !TakeMachineName(mark))
            return false;
    }
    return true;
}

std::optional<std::string_view> ConflictMark(std::string_view name, std::string_view stem, std::string_view extension)
{
    // "<=" refuses a name with nothing between stem and extension, and keeps the length below from
    // wrapping.
    if (name.size() <= stem.size() + extension.size() || !name.starts_with(stem) || !name.ends_with(extension))
        return std::nullopt;
    const std::string_view mark = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (!IsConflictMark(mark))
        return std::nullopt;
    // A view into the caller's `name`, valid only as long as those characters are.
    return mark;
}

bool IsSyncTemporary(std::string_view name)
{
    return (name.starts_with(".syncthing.") && name.ends_with(".tmp"))
        || (name.starts_with('~') && name.ends_with(".tmp")) || name.starts_with(".~lock.");
}
