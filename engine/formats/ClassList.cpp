#include "engine/formats/ClassList.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Platform.h"
#include "engine/base/ShareName.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>

namespace {

// Far above any class; a larger file is not a class list.
constexpr std::uint64_t kLargestList = 1u << 20;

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

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::string ClassListPath(const std::string& classFolder) { return InFolder(classFolder, kClassListName); }

std::optional<std::string> PupilNameProblem(const std::string& name, const std::vector<std::string>& others)
{
    if (auto problem = ShareNameProblem(name, "フォルダー名"))
        return problem;
    if (!Utf8ToCp932(name))
        return Quoted(name) + "には名簿に書けない文字があります";
    for (const std::string& other : others) {
        if (SameOnAShare(name, other))
            return Quoted(name) + "はもう名簿にあります";
    }
    return std::nullopt;
}

ClassList ReadClassList(const std::string& classFolder)
{
    ClassList list;
    InputFile file(ClassListPath(classFolder), kLargestList);
    if (file.GetState() == InputFile::State::Missing)
        return list;
    std::string bytes;
    if (file.GetState() == InputFile::State::Open) {
        try {
            bytes = file.ReadAll();
        } catch (const IoError&) {
        }
    }
    if (file.GetState() != InputFile::State::Open || file.Why() != InputFile::Refusal::None) {
        list.error = UnreadableText(file);
        return list;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        const std::string name(Trim(Cp932ToUtf8(std::string(line))));
        if (name.empty())
            continue;
        if (PupilNameProblem(name, list.names))
            ++list.skipped;
        else
            list.names.push_back(name);
    }
    return list;
}

void WriteClassList(const std::string& classFolder, const std::vector<std::string>& names)
{
    std::string bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::vector<std::string> before(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i));
        if (const auto problem = PupilNameProblem(names[i], before))
            throw std::invalid_argument(*problem);
        bytes += *Utf8ToCp932(names[i]) + "\r\n";
    }
    ReplaceFile(ClassListPath(classFolder), [&bytes](OutputFile& file) { file.Write(bytes); });
}

std::string PupilFolder(const std::string& classFolder, const std::string& name)
{
    return InFolder(classFolder, name) + "/";
}

void RenamePupilFolder(const std::string& classFolder, const std::string& from, const std::string& to)
{
    const auto refused = [&](const std::string& why) {
        return std::runtime_error(
            Quoted(from) + "の結果のフォルダーを" + Quoted(to) + "に変えられません（" + why + "）");
    };
    const std::string source = InFolder(classFolder, from);
    const std::string target = InFolder(classFolder, to);
    struct stat was { };
    if (::lstat(source.c_str(), &was) != 0) {
        if (errno == ENOENT)
            return;
        throw refused(IoErrorText(errno));
    }
    // A share that does not tell case apart finds the folder itself under a name that differs in case.
    struct stat there { };
    if (::lstat(target.c_str(), &there) == 0 && (there.st_dev != was.st_dev || there.st_ino != was.st_ino))
        throw refused("同じ名前のフォルダーがもうあります");
    if (::rename(source.c_str(), target.c_str()) != 0)
        throw refused(IoErrorText(errno));
}
