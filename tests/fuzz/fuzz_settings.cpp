// The settings reader on any file: it never crashes or hangs, and reads and writes it exactly as
// the rules written the plain way (WholeLineIni) do, in pieces of any size. Then a save of any path
// the file can hold and any flags into that same file writes those same bytes to the disk, and,
// loaded back, gives exactly those values.
//
// The files live in /dev/shm, and the fuzz build does not sync them, so that a run is not a disk
// write.
#include "../settings/WholeLineIni.h"
#include "engine/Cp932.h"
#include "engine/Layout.h"
#include "engine/Platform.h"
#include "engine/QuizState.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

class FuzzPlatform : public SystemPlatform {
public:
    std::string folder;
    std::string ProgramFolder() const override { return folder; }
};

// The pieces that paths are made of, with their bytes in code page 932 (none for a character the
// code page lacks): characters whose second byte is "\\", the rules' own characters, line breaks,
// and a run that takes a path past the 2047 bytes that are read. Built from this table rather than
// converted, because each conversion opens an iconv descriptor, the dearest call of a run.
struct PathPiece {
    std::string_view utf8;
    std::optional<std::string_view> cp932;
};
const std::string kLong(700, 'x');
const PathPiece kPathPieces[] = { { "/", "/" }, { "a", "a" }, { ".csv", ".csv" }, { " ", " " }, { "\t", "\t" },
    { "\"", "\"" }, { "'", "'" }, { "=", "=" }, { "[", "[" }, { "]", "]" }, { "\\", "\\" }, { ";", ";" },
    { "\r", "\r" }, { "\n", "\n" }, { std::string_view("\0", 1), std::string_view("\0", 1) },
    { "足し算", "\x91\xAB\x82\xB5\x8E\x5A" }, { "ソ", "\x83\x5C" }, { "表", "\x95\x5C" }, { "能", "\x94\x5C" },
    { "＼", "\x81\x5F" }, { "～", "\x81\x60" }, { "○", "\x81\x9B" }, { "×", "\x81\x7E" }, { "ｱ", "\xB1" },
    { kLong, kLong }, { "😀", std::nullopt }, { "¥", std::nullopt } };

// A path survives the file when it has no line break or NUL, is not cut, and has no blanks or
// quotation marks at its ends that reading takes off.
bool Representable(const std::optional<std::string>& bytes)
{
    if (!bytes || bytes->size() > 2047 || bytes->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    if (bytes->empty())
        return true;
    const auto edge = [](char c) { return c == ' ' || c == '\t'; };
    if (edge(bytes->front()) || edge(bytes->back()))
        return false;
    return !(
        bytes->size() >= 2 && (bytes->front() == '"' || bytes->front() == '\'') && bytes->front() == bytes->back());
}

void Put(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0)
        std::abort();
}

// Whether the file holds exactly `bytes`: one read of one byte more tells a longer file too.
bool Holds(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::string held(bytes.size() + 1, '\0');
    const ssize_t n = ::read(fd, held.data(), held.size());
    ::close(fd);
    return n == static_cast<ssize_t>(bytes.size()) && held.compare(0, bytes.size(), bytes) == 0;
}

const char* const kFlagKeys[] = { "kanji", "output", "shuffle", "color" };
const bool kFlagDefaults[] = { false, true, false, false };

// What a load gives for a file whose keys read as `values` (the start-up file, then the flags).
struct Loaded {
    std::string problemFile;
    bool flags[4];
};

Loaded LoadedFrom(const std::vector<std::optional<std::string>>& values)
{
    Loaded loaded;
    loaded.problemFile = values[0] ? Cp932ToUtf8(*values[0]) : DefaultProblemFile();
    for (std::size_t i = 0; i < 4; ++i) {
        const auto number = values[i + 1] ? ParseFlagNumber(*values[i + 1]) : std::nullopt;
        loaded.flags[i] = number ? *number != 0 : kFlagDefaults[i];
    }
    return loaded;
}

bool operator==(const Loaded& a, const Loaded& b)
{
    return a.problemFile == b.problemFile && std::equal(a.flags, a.flags + 4, b.flags);
}

// Loads the settings file over values that no load leaves, so that a load that sets nothing shows.
Loaded Load(const Loaded& expected)
{
    user.problemFile = expected.problemFile + "?";
    user.kanji = !expected.flags[0];
    user.output = !expected.flags[1];
    user.shuffle = !expected.flags[2];
    user.color = !expected.flags[3];
    LoadSettings();
    return { user.problemFile, { user.kanji, user.output, user.shuffle, user.color } };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzPlatform platform = [] {
        FuzzPlatform p;
        const std::filesystem::path shm = "/dev/shm";
        const auto base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        p.folder = (base / ("pikuno-fuzz-settings-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::create_directories(p.folder);
        return p;
    }();
    // /dev/shm is memory: the folder goes when the run ends (a crash leaves it as the crash found it).
    static const int removeAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(platform.folder, ignored);
    });
    (void)removeAtExit;
    static ScopedPlatform scoped(platform);

    FuzzedDataProvider input(data, size);
    const bool flags[4] = { input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool() };
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 300);
    std::string path;
    std::optional<std::string> pathBytes = "";
    for (int n = input.ConsumeIntegralInRange(0, 12); n > 0; --n) {
        const PathPiece& piece = kPathPieces[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kPathPieces) - 1)];
        path += piece.utf8;
        if (pathBytes && piece.cp932)
            *pathBytes += *piece.cp932;
        else
            pathBytes.reset();
    }
    const std::string file = input.ConsumeRemainingBytesAsString();

    std::vector<IniFile::Key> keys;
    std::vector<IniFile::Entry> entries;
    keys.reserve(5);
    entries.reserve(5);
    keys.push_back({ "File", "ini" });
    entries.push_back({ "File", "ini", pathBytes.value_or("") });
    for (int i = 0; i < 4; ++i) {
        keys.push_back({ "Setting", kFlagKeys[i] });
        entries.push_back({ "Setting", kFlagKeys[i], flags[i] ? "1" : "0" });
    }

    WholeLineIni whole(file);
    const IniFile pieces(file, piece);
    const auto values = pieces.Read(keys);
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (values[k] != whole.Read(keys[k].section, keys[k].key))
            std::abort();
    for (const IniFile::Entry& entry : entries)
        whole.Write(entry.section, entry.key, entry.value);
    const std::string expected = whole.Bytes();
    std::string written;
    pieces.Write(entries, [&](std::string_view bytes) { written += bytes; });
    if (written != expected)
        std::abort();

    // The file on disk loads as its keys read.
    const std::string ini = platform.folder + "pikuno.ini";
    Put(ini, file);
    const Loaded fromFile = LoadedFrom(values);
    if (!(Load(fromFile) == fromFile))
        std::abort();
    if (!Representable(pathBytes))
        return 0;

    // The save writes exactly those bytes, and they read back as what was saved: loading is held
    // to reading above, for every file.
    SaveSettings(path, flags[0], flags[1], flags[2], flags[3]);
    if (!Holds(ini, expected))
        std::abort();
    const WholeLineIni saved(expected);
    std::vector<std::optional<std::string>> savedValues;
    for (const IniFile::Key& key : keys)
        savedValues.push_back(saved.Read(key.section, key.key));
    if (!(LoadedFrom(savedValues) == Loaded { path, { flags[0], flags[1], flags[2], flags[3] } }))
        std::abort();
    return 0;
}
