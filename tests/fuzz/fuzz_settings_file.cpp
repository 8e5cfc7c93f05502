// The settings file on disk, with the inputs of fuzz_settings: a load gives what the file's keys
// read as in memory; a save of any path the file can hold and any flags keeps every line that is
// not a written key's line and loads back as the saved values; a path it cannot hold is refused
// and leaves the file as it was.
//
// The files live in /dev/shm, and the fuzz build does not sync them, so that a run is not a disk
// write.
#include "SettingsCase.h"
#include "engine/quiz/QuizState.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

void Put(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0)
        std::abort();
}

std::string Get(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            std::abort();
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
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
    static const std::string ini = platform.folder + "pikuno.ini";

    const SettingsCase c(data, size);
    Put(ini, c.file);
    const Loaded fromFile = SettingsCase::LoadedFrom(c.ReadAll(IniFile(c.file)));
    if (!(Load(fromFile) == fromFile))
        std::abort();

    if (!c.Savable()) {
        try {
            SaveSettings(c.path, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
            std::abort();
        } catch (const SettingsError&) {
        }
        if (Get(ini) != c.file)
            std::abort();
        return 0;
    }
    SaveSettings(c.path, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
    if (!IniProperties::WhyNotKept(c.file, Get(ini), c.entries).empty())
        std::abort();
    if (c.Representable() && !(Load(c.SavedValues()) == c.SavedValues()))
        std::abort();
    return 0;
}
