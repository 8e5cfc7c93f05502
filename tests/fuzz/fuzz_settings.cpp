// The settings reader on any file: it never crashes or hangs. Then a save of any path the file can
// hold and any flags into that same file, loaded back, gives exactly those values.
#include "Cp932.h"
#include "Platform.h"
#include "QuizState.h"
#include "Settings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class FuzzPlatform : public SystemPlatform {
public:
    std::string folder;
    std::string ProgramFolder() const override { return folder; }
};

// A path survives the file when it has no line break or NUL, is not cut, and has no blanks or
// quotation marks at its ends that reading takes off.
bool Representable(const std::string& utf8)
{
    const auto bytes = Utf8ToCp932(utf8);
    if (!bytes || bytes->size() > 2047 || bytes->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    if (bytes->empty())
        return true;
    const auto edge = [](char c) { return c == ' ' || c == '\t'; };
    if (edge(bytes->front()) || edge(bytes->back()))
        return false;
    return !(bytes->size() >= 2 && (bytes->front() == '"' || bytes->front() == '\'') && bytes->front() == bytes->back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzPlatform platform = [] {
        FuzzPlatform p;
        p.folder = "/tmp/pikuno-fuzz-settings-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(p.folder);
        return p;
    }();
    static ScopedPlatform scoped(platform);

    FuzzedDataProvider input(data, size);
    const bool flags[4] = { input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool() };
    const std::string path = Cp932ToUtf8(input.ConsumeRandomLengthString(4096));
    const std::string file = input.ConsumeRemainingBytesAsString();

    const std::string ini = platform.folder + "pikuno.ini";
    FILE* f = std::fopen(ini.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    LoadSettings();
    if (!Representable(path))
        return 0;
    SaveSettings(path, flags[0], flags[1], flags[2], flags[3]);
    ResetQuizState();
    LoadSettings();
    if (user.problemFile != path || user.kanji != flags[0] || user.output != flags[1] || user.shuffle != flags[2]
        || user.color != flags[3])
        std::abort();
    return 0;
}
