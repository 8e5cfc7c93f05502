#include "settings/Settings.h"

#include "settings/PracticeSettings.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Layout.h"
#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
#include "settings/IniFile.h"
#include "settings/TeacherPassword.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr const char* kFileSection = "File";
constexpr const char* kSettingSection = "Setting";
constexpr const char* kClassSection = "Class";
constexpr const char* kClassFolderKey = "folder";
constexpr const char* kPracticeSection = "Practice";
// Far above any real settings file (a few hundred bytes), with room for sections of other
// programs; a larger file is not read, so that a wrong file cannot hold the program up or exhaust
// its memory.
constexpr std::uint64_t kMaxFileBytes = 1u << 20;

struct FlagKey {
    const char* key;
    bool userj::*field;
    bool byDefault;
};

// The four flags in the order both operations handle them.
constexpr FlagKey kFlags[] = {
    { "kanji", &userj::kanji, false },
    { "output", &userj::output, true },
    { "shuffle", &userj::shuffle, false },
    { "color", &userj::color, false },
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A settings file that is there but is not read, with why in plain Japanese.
class NotRead : public IoError {
public:
    NotRead(int error, std::string why)
        : IoError(error)
        , m_why(std::move(why))
    {
    }
    const std::string& Why() const { return m_why; }

private:
    std::string m_why;
};

// The settings file's bytes, empty when there is none. Raises NotRead when one is there but is not
// read: not a regular file, larger than kMaxFileBytes, a read error, or grown while it was read.
std::string SettingsBytes(const std::string& path)
{
    InputFile file(path, kMaxFileBytes);
    if (file.GetState() == InputFile::State::Missing)
        return {};
    if (file.GetState() == InputFile::State::Refused)
        throw NotRead(file.Why() == InputFile::Refusal::OpenFailed ? file.Error() : EINVAL, UnreadableText(file));
    std::string bytes;
    try {
        bytes = file.ReadAll();
    } catch (const IoError& e) {
        throw NotRead(e.Errno(), UnreadableText(file));
    }
    if (bytes.size() > file.Size())
        throw NotRead(EFBIG, "読み込むあいだに大きくなりました");
    return bytes;
}

// A path as the settings file holds it, in code page 932. A line break would end the key line early
// and could write keys of its own into the file; a character the code page cannot hold would come
// back as another. Either raises SettingsError with `refusal`.
std::string PathValue(const std::string& path, const char* refusal)
{
    const auto bytes = Utf8ToCp932(path);
    if (!bytes || bytes->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw SettingsError(refusal);
    return *bytes;
}

// Writes keys into the settings file and keeps every other line of it byte for byte, replacing the
// file whole and atomically.
template <typename Write> void RewriteSettings(Write write)
{
    const std::string settingsPath = SettingsPath();
    try {
        // A file that is there but is not read would lose its lines: it is not replaced.
        IniFile ini(SettingsBytes(settingsPath));
        write(ini);
        const std::string bytes = ini.Bytes();
        // A file grown past what is read would count as absent at the next start.
        if (bytes.size() > kMaxFileBytes)
            throw IoError(EFBIG);
        ReplaceFile(settingsPath, [&](OutputFile& out) { out.Write(bytes); });
    } catch (const IoError&) {
        throw SettingsError(settingsPath + " に書き込めません");
    }
}

// The class folder of the key's value, ending in '/'; empty for none.
std::string ClassFolderOf(const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return {};
    std::string folder = Cp932ToUtf8(*value);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string SettingsPath() { return System().SettingsFolder() + "pikuno.ini"; }

std::optional<std::int32_t> ParseFlagNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::string rest = text.substr(i);

    std::size_t hexStart = std::string::npos;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        hexStart = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        hexStart = 2;
    if (hexStart != std::string::npos) {
        if (hexStart == rest.size())
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t k = hexStart; k < rest.size(); ++k) {
            const int digit = HexDigit(rest[k]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); // 80000000 and up are negative
    }

    std::size_t k = 0;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
        k = 1;
    if (k == rest.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; k < rest.size(); ++k) {
        if (rest[k] < '0' || rest[k] > '9')
            return std::nullopt;
        value = value * 10 + (rest[k] - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::string> LoadSettings()
{
    // Everything is worked out before the quiz state changes, so a failure part-way (a read error,
    // or memory running out) leaves the defaults, never a mixture.
    std::optional<std::string> why;
    const auto note = [&why](std::string_view text) noexcept {
        try {
            why.emplace(text);
        } catch (...) {
            // no memory even for the reason: the log goes without it
        }
    };
    try {
        const IniFile ini(SettingsBytes(SettingsPath()));
        const auto path = ini.Read(kFileSection, "ini");
        std::string problemFile = path ? Cp932ToUtf8(*path) : DefaultProblemFile();
        std::string classFolder = ClassFolderOf(ini.Read(kClassSection, kClassFolderKey));
        bool flags[std::size(kFlags)];
        for (std::size_t i = 0; i < std::size(kFlags); ++i) {
            const auto value = ini.Read(kSettingSection, kFlags[i].key);
            const auto number = value ? ParseFlagNumber(*value) : std::nullopt;
            flags[i] = number ? *number != 0 : kFlags[i].byDefault;
        }
        user.problemFile = std::move(problemFile);
        user.classFolder = std::move(classFolder);
        for (std::size_t i = 0; i < std::size(kFlags); ++i)
            user.*kFlags[i].field = flags[i];
        return std::nullopt;
    } catch (const NotRead& e) {
        note(e.Why()); // the defaults, like a missing file
    } catch (...) {
        note("読み込めません"); // memory ran out
    }
    for (const FlagKey& flag : kFlags)
        user.*flag.field = flag.byDefault;
    user.classFolder.clear();
    try {
        user.problemFile = DefaultProblemFile();
    } catch (...) {
        user.problemFile.clear(); // no memory even for the default: the next Start says the file is missing
    }
    return why;
}

void SaveSettings(const std::string& startupProblemFile, bool kanji, bool output, bool shuffle, bool color)
{
    const std::string path
        = PathValue(startupProblemFile, "起動時に読み込む問題ファイルのパスに使えない文字があります");
    RewriteSettings([&](IniFile& ini) {
        ini.Write(kFileSection, "ini", path);
        const bool values[] = { kanji, output, shuffle, color };
        for (std::size_t i = 0; i < std::size(kFlags); ++i)
            ini.Write(kSettingSection, kFlags[i].key, values[i] ? "1" : "0");
    });
}

namespace {

// Whether a teacher saved the practice without a class: any of its keys stands in the file.
bool PracticeSectionThere()
{
    try {
        const IniFile ini(SettingsBytes(SettingsPath()));
        for (const char* key : { "facts", "count", "fluency", "use" }) {
            if (ini.Read(kPracticeSection, key))
                return true;
        }
    } catch (...) {
    }
    return false;
}

} // namespace

PracticeSettings LoadPracticeSettings()
{
    PracticeSettings practice;
    try {
        const IniFile ini(SettingsBytes(SettingsPath()));
        if (const auto facts = ini.Read(kPracticeSection, "facts"))
            practice.factsFile = Cp932ToUtf8(*facts);
        if (const auto count = ini.Read(kPracticeSection, "count"))
            practice.count = PracticeCountOf(*count);
        if (const auto fluency = ini.Read(kPracticeSection, "fluency"))
            practice.fluencySeconds = FluencySecondsOf(*fluency);
        if (const auto use = ini.Read(kPracticeSection, "use"))
            practice.inUse = *use != "0";
    } catch (...) {
        return {}; // not read, or no memory left: the defaults, as for a missing file
    }
    return practice;
}

void SavePracticeSettings(const PracticeSettings& practice)
{
    if (practice.count < 1 || practice.count > kLargestPracticeCount || !IsFluencyChoice(practice.fluencySeconds))
        throw std::invalid_argument("練習の問題の数か、すらすらの時間が正しくありません");
    const std::string facts = PathValue(practice.factsFile, "練習する問題のファイルのパスに使えない文字があります");
    RewriteSettings([&](IniFile& ini) {
        ini.Write(kPracticeSection, "facts", facts);
        ini.Write(kPracticeSection, "count", std::to_string(practice.count));
        ini.Write(kPracticeSection, "fluency", std::to_string(practice.fluencySeconds));
        if (!practice.inUse || ini.Read(kPracticeSection, "use"))
            ini.Write(kPracticeSection, "use", practice.inUse ? "1" : "0");
    });
}

bool SettingsOfferPractice() { return PracticeSectionThere() && LoadPracticeSettings().inUse; }

PracticeRead LoadPracticeSetup(const std::string& classFolder)
{
    if (!classFolder.empty())
        return ReadClassPractice(classFolder);
    const PracticeSettings settings = LoadPracticeSettings();
    PracticeRead read;
    read.saved = PracticeSectionThere();
    read.setup.count = settings.count;
    read.setup.fluencySeconds = settings.fluencySeconds;
    read.setup.inUse = settings.inUse;
    if (!settings.factsFile.empty()) {
        try {
            read.setup.facts = ReadFactSet(settings.factsFile);
            read.setup.from = settings.factsFile.substr(settings.factsFile.rfind('/') + 1);
            return read;
        } catch (const FactSetError& e) {
            read.error = settings.factsFile + "：" + e.what();
        }
    }
    read.setup.facts = DefaultPracticeFacts();
    return read;
}

void SaveClassFolder(const std::string& classFolder)
{
    const std::string folder = PathValue(classFolder, "クラスのフォルダーのパスに使えない文字があります");
    RewriteSettings([&](IniFile& ini) { ini.Write(kClassSection, kClassFolderKey, folder); });
}

StoredPassword ReadTeacherPassword()
{
    std::optional<std::string> value;
    try {
        value = IniFile(SettingsBytes(SettingsPath())).Read(kTeacherSection, kPasswordHashKey);
    } catch (const NotRead&) {
        return {};
    }
    if (!value || value->empty())
        return {};
    if (!IsPasswordHash(*value))
        return { StoredPassword::Kind::Damaged, {} };
    return { StoredPassword::Kind::Hash, *value };
}

void SaveTeacherPassword(const std::string& hash)
{
    if (!hash.empty() && !IsPasswordHash(hash))
        throw std::invalid_argument("not a password hash");
    RewriteSettings([&](IniFile& ini) { ini.Write(kTeacherSection, kPasswordHashKey, hash); });
}
