// The settings reader on any file, in memory: it never crashes or hangs, and reads and writes the
// file exactly as the rules written the plain way (WholeLineIni) do, in pieces of any size; and
// what a save of any path the file can hold and any flags writes reads back as those values.
// fuzz_settings_file takes the same inputs through the files on disk.
#include "SettingsCase.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzPlatform platform = [] {
        FuzzPlatform p;
        p.folder = "/pikuno-fuzz-settings/"; // never looked at: the default start-up file is only named
        return p;
    }();
    static ScopedPlatform scoped(platform);

    const SettingsCase c(data, size);
    const WholeLineIni whole(c.file);
    const IniFile pieces(c.file, c.piece);
    const auto values = pieces.Read(c.keys);
    if (values != c.ReadAll(whole))
        std::abort();

    const std::string saved = c.Saved(whole);
    std::string written;
    pieces.Write(c.entries, [&](std::string_view bytes) { written += bytes; });
    if (written != saved)
        std::abort();

    SettingsCase::LoadedFrom(values); // the flag numbers and the path's conversion, on any bytes
    // What a save writes, the reader takes back as what was saved.
    if (c.Representable() && !(SettingsCase::LoadedFrom(IniFile(saved).Read(c.keys)) == c.SavedValues()))
        std::abort();
    return 0;
}
