/*
 * Reads, merges and writes a class's list of pupils, keeps a local copy of it, and matches its
 * names to the folders in the class folder. ReadListFile is the one parser: the class's own list,
 * its conflict copies and the local copy go through it, each adding to the ClassList it is given.
 * PupilNameProblem judges names both on reading and on writing, so a line that could not be
 * written is not taken in either. ReadClassListOrKept refreshes the local copy after a good read
 * and falls back on it otherwise.
 */
#include "engine/formats/ClassList.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Platform.h"
#include "engine/base/ShareName.h"
#include "engine/formats/SyncCopies.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace {

// Far above any class; a larger file is not a class list.
constexpr std::uint64_t kLargestList = 1u << 20;
// Takes one blank off per turn, so ASCII and ideographic blanks may be mixed in any order. A '\r'
// goes only from the end, which is how a CR LF line loses its CR after the split at LF. The result
// points into the caller's text: copy it before a temporary text is gone.
std::string_view Trim(std::string_view text)
{
    for (;;) {
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        else if (text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        else if (text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            return text;
    }
}

std::string Quoted(const std::string& name) { return "「" + name + "」"; }

} // namespace

std::string ClassListPath(const std::string& classFolder) { return InFolder(classFolder, kClassListName); }

std::optional<std::string> PupilNameProblem(const std::string& name, const std::vector<std::string>& others)
{
    if (auto problem = ShareNameProblem(name, "フォルダー名"))
        return problem;
    // WriteClassList relies on this test: it dereferences the conversion of a name that has passed
    // here.
    if (!Utf8ToCp932(name))
        return Quoted(name) + "には名簿に書けない文字があります";
    for (const std::string& other : others) {
        if (SameOnAShare(name, other))
            return Quoted(name) + "はもう名簿にあります";
    }
    return std::nullopt;
}

namespace {

// Reads a class list's file into `list`, the names after those it holds; `merging`, a name it holds
// already is no line to count as skipped. `heading`, when given, takes the first line, which is no
// name.
void ReadListFile(const std::string& path, ClassList& list, bool merging, std::string* heading = nullptr)
{
    InputFile file(path, kLargestList);
    // No file is no error: the list stays as it was, which for a new class means empty and not
    // present.
    if (file.GetState() == InputFile::State::Missing)
        return;
    // Whatever stands at the list's name, a folder too, makes the folder a class's, read or not: a
    // report of a class whose list cannot be read would pass for one of a pupil.
    if (!merging)
        list.present = file.Error() != ENOTDIR;
    std::string bytes;
    if (file.GetState() == InputFile::State::Open) {
        try {
            bytes = file.ReadAll();
        } catch (const IoError&) {
        }
    }
    if (file.GetState() != InputFile::State::Open || file.Why() != InputFile::Refusal::None) {
        // The first failure is the one reported; when merging, a later copy must not overwrite it.
        // The names already in the list stay.
        if (list.error.empty())
            list.error = UnreadableText(file);
        return;
    }
    std::string_view rest = bytes;
    // Taken off before the names are read, or the folder's path would be counted as a skipped
    // line.
    if (heading != nullptr) {
        const std::size_t lf = rest.find('\n');
        *heading = Trim(Cp932ToUtf8(std::string(rest.substr(0, lf))));
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    }
    while (!rest.empty()) {
        // The split is made on the raw bytes: in code page 932 the second byte of a character is
        // never 0x0A, so no character is cut in two.
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        // A last line without LF needs its own case: npos + 1 is 0, nothing would be removed and
        // the loop would not end.
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        const std::string name(Trim(Cp932ToUtf8(std::string(line))));
        if (name.empty())
            continue;
        const auto problem = PupilNameProblem(name, list.names);
        // The problem is only a text, so whether it is a duplicate is looked up again. With "Sato"
        // in the list, a copy holding "sato" and "Mori" adds "Mori" and skips nothing; in a plain
        // read a second "sato" counts as skipped.
        const bool again = problem
            && std::any_of(list.names.begin(), list.names.end(),
                [&name](const std::string& other) { return SameOnAShare(name, other); });
        if (again && merging)
            continue; // a name both lists hold
        if (problem)
            ++list.skipped;
        else
            list.names.push_back(name);
    }
}

} // namespace

ClassList ReadClassList(const std::string& classFolder)
{
    ClassList list;
    ReadListFile(ClassListPath(classFolder), list, false);
    return list;
}

std::string LocalNameOfClass(const std::string& classFolder)
{
    // What is kept of a class goes by this name, so another hash or another form of the path would
    // lose touch with what is already there.
    std::uint32_t hash = 2166136261u; // FNV-1a
    // The unsigned char matters: a negative char would be sign-extended and change the upper bits
    // of the hash.
    for (const unsigned char c : AsFolder(classFolder)) {
        hash ^= c;
        hash *= 16777619u;
    }
    char number[9];
    std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(hash));
    std::string name = FolderName(classFolder);
    // These cannot serve as the readable part of a name; the number still tells such classes
    // apart.
    if (name.empty() || name == "/" || name == "." || name == "..")
        name = "クラス";
    return name + "-" + number;
}

namespace {

// One copy, of the class in use: its folder on the first line, then the names.
std::string KeptListPath() { return InFolder(System().SettingsFolder(), "名簿の控え.txt"); }

} // namespace

void KeepClassListHere(const std::string& classFolder, const std::vector<std::string>& names)
{
    // Writes only on a difference. A copy of another class comes back as not present, and one with
    // skipped lines is not taken as equal, so both are replaced.
    const ClassList kept = KeptClassList(classFolder);
    if (kept.present && kept.error.empty() && kept.skipped == 0 && kept.names == names)
        return;
    // The first line must give the same path when read back, so a folder code page 932 cannot hold
    // is refused before anything is written.
    const auto folder = Utf8ToCp932(AsFolder(classFolder));
    if (!folder)
        throw IoError(EILSEQ);
    std::string bytes = *folder + "\r\n";
    // A name that cannot be converted leaves a blank line, which reading passes over.
    for (const std::string& name : names)
        bytes += Utf8ToCp932(name).value_or("") + "\r\n";
    ReplaceFile(KeptListPath(), [&bytes](OutputFile& file) { file.Write(bytes); });
}

ClassList KeptClassList(const std::string& classFolder)
{
    ClassList list;
    std::string folder;
    ReadListFile(KeptListPath(), list, false, &folder);
    // There is one copy for one class: if it was made for another folder, its names, its error and
    // its present flag are dropped together.
    if (folder != AsFolder(classFolder))
        list = {};
    // Set after the reset above, which would clear it. It is true even when nothing was kept, so
    // callers must look at present as well.
    list.keptHere = true;
    return list;
}

ClassList ReadClassListOrKept(const std::string& classFolder)
{
    ClassList list = ReadClassList(classFolder);
    // A list that is readable but empty counts as read and replaces the copy.
    if (list.error.empty() && list.present) {
        try {
            KeepClassListHere(classFolder, list.names);
        } catch (const IoError&) {
            // Without a copy here the list is read from the share next time too.
        }
        return list;
    }
    // If the copy is no use either, the first result is returned, so the caller sees the class
    // folder's own error.
    ClassList kept = KeptClassList(classFolder);
    return kept.present && kept.error.empty() ? kept : list;
}

std::vector<std::string> ClassListConflicts(const std::string& classFolder)
{
    const std::string_view listName = kClassListName;
    const std::string_view stem = listName.substr(0, listName.rfind('.'));
    const std::string_view extension = listName.substr(stem.size());
    std::vector<std::string> copies;
    for (const FolderEntry& entry : ListFolder(classFolder.empty() ? "." : classFolder, EntryKinds::Told).entries) {
        if (ConflictMark(entry.name, stem, extension))
            copies.push_back(entry.name);
    }
    // Fixes the order in which MergedClassList takes the copies in, and so the order of the names
    // they add.
    std::sort(copies.begin(), copies.end());
    return copies;
}

ClassList MergedClassList(const std::string& classFolder)
{
    // Read first so that its names keep their places. The copies leave present alone: with the
    // list itself gone, their names come in while present stays false.
    ClassList list = ReadClassList(classFolder);
    for (const std::string& copy : ClassListConflicts(classFolder))
        ReadListFile(InFolder(classFolder, copy), list, true);
    return list;
}

void WriteClassList(const std::string& classFolder, const std::vector<std::string>& names)
{
    std::string bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each name is checked against those before it only, so of two equal names the second is
        // the one refused.
        const std::vector<std::string> before(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i));
        if (const auto problem = PupilNameProblem(names[i], before))
            throw std::invalid_argument(*problem);
        bytes += *Utf8ToCp932(names[i]) + "\r\n";
    }
    // Reached only once the whole list has passed, so a refused name leaves the old file
    // untouched.
    ReplaceFile(ClassListPath(classFolder), [&bytes](OutputFile& file) { file.Write(bytes); });
}

std::string PupilFolder(const std::string& classFolder, const std::string& name)
{
    return AsFolder(InFolder(classFolder, name));
}

std::optional<std::size_t> FolderOfName(
    const std::string& name, const std::vector<std::string>& folders, const std::vector<bool>& taken)
{
    // The exact name is looked for in the whole list first, since Linux can hold "SATO" and "sato"
    // side by side: for "sato" this finds the second, where a single loose pass would give the
    // first. `taken` must be as long as `folders`.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!taken[i] && folders[i] == name)
            return i;
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!taken[i] && SameOnAShare(folders[i], name))
            return i;
    }
    return std::nullopt;
}

ClassFolder ReadClassFolder(const std::string& classFolder)
{
    ClassFolder found;
    found.folder = classFolder;
    found.list = ReadClassList(classFolder);
    const FolderListing listing = ListFolder(classFolder, EntryKinds::Looked);
    found.error = listing.error;
    const std::vector<std::string> folders = NamesOf(listing, EntryKind::Folder);
    std::vector<bool> taken(folders.size());
    for (const std::string& name : found.list.names) {
        const auto at = FolderOfName(name, folders, taken);
        if (at)
            taken[*at] = true;
        // The path uses the folder's own spelling where one was found, as Linux tells case apart;
        // otherwise it is the folder still to be made.
        found.pupils.push_back({ name, true, PupilFolder(classFolder, at ? folders[*at] : name), {} });
    }
    // What no listed name has claimed, so this must follow the loop above.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!taken[i])
            found.pupils.push_back({ folders[i], false, PupilFolder(classFolder, folders[i]), {} });
    }
    for (ClassPupil& pupil : found.pupils)
        pupil.outside = OutsideTheClass(classFolder, pupil.folder);
    return found;
}

std::string OutsideTheClass(const std::string& classFolder, const std::string& pupilFolder)
{
    // A folder made in the class folder is the class's: only a link can lead elsewhere, so only a
    // link costs a look at where it leads.
    if (!IsLink(pupilFolder))
        return {};
    const std::optional<std::string> real = RealPath(pupilFolder);
    if (!real)
        return "(見つかりません)";
    // Both paths are resolved before they are compared, as the class folder may itself be reached
    // through a link. If it cannot be resolved, the pupil's folder counts as outside.
    const std::optional<std::string> realClass = RealPath(classFolder);
    return realClass && LiesWithin(*real, *realClass) ? std::string() : *real;
}
