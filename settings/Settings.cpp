#include "Settings.h"

#include "Cp932.h"
#include "FileIo.h"
#include "IniFile.h"
#include "Layout.h"
#include "Platform.h"
#include "QuizState.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFileSection = "File";
constexpr const char* kSettingSection = "Setting";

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

// The whole file, or nothing when it is missing. Raises IoError when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT)
            return std::nullopt;
        throw IoError(errno);
    }
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        throw IoError(error);
    return bytes;
}

// Writes the bytes to a new file beside the target, then renames it over the target, so the
// target holds either its old bytes or the new ones, never a mixture.
void ReplaceFile(const std::string& path, const std::string& bytes)
{
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temporary;
    for (unsigned attempt = 0;; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        try {
            OutputFile file(temporary, OutputFile::Mode::CreateNew);
            try {
                file.Write(bytes);
                file.Sync();
                file.Close();
            } catch (...) {
                ::unlink(temporary.c_str());
                throw;
            }
            break;
        } catch (const IoError& e) {
            if (e.Errno() != EEXIST || attempt > 100)
                throw;
        }
    }
    if (::chmod(temporary.c_str(), mode) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw IoError(error);
    }
}

} // namespace

std::string SettingsPath()
{
    return System().SettingsFolder() + "pikuno.ini";
}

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
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));  // 80000000 and up are negative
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

void LoadSettings()
{
    IniFile ini;
    try {
        if (const auto bytes = ReadWholeFile(SettingsPath()))
            ini = IniFile(*bytes);
    } catch (const IoError&) {
        // An unreadable file gives the defaults, like a missing one.
    }
    const auto path = ini.Read(kFileSection, "ini");
    user.problemFile = path ? Cp932ToUtf8(*path) : DefaultProblemFile();
    for (const FlagKey& flag : kFlags) {
        const auto value = ini.Read(kSettingSection, flag.key);
        const auto number = value ? ParseFlagNumber(*value) : std::nullopt;
        user.*flag.field = number ? *number != 0 : flag.byDefault;
    }
}

void SaveSettings(const std::string& startupProblemFile, bool kanji, bool output, bool shuffle, bool color)
{
    // A line break would end the key line early and could write keys of its own into the file.
    const auto path = Utf8ToCp932(startupProblemFile);
    if (!path || path->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw SettingsError("起動時に読み込む問題ファイルのパスに使えない文字があります");

    const std::string settingsPath = SettingsPath();
    try {
        IniFile ini(ReadWholeFile(settingsPath).value_or(""));
        ini.Write(kFileSection, "ini", *path);
        const bool values[] = { kanji, output, shuffle, color };
        for (std::size_t i = 0; i < std::size(kFlags); ++i)
            ini.Write(kSettingSection, kFlags[i].key, values[i] ? "1" : "0");
        ReplaceFile(settingsPath, ini.Bytes());
    } catch (const IoError&) {
        throw SettingsError(settingsPath + " に書き込めません");
    }
}
