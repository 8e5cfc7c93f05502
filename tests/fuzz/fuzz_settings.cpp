// The settings reader and writer on any file, in memory: they never crash or hang; what follows
// another header changes nothing that is read; a save of any path the file can hold and any flags
// keeps every line that is not a written key's line, adds only the written lines, reads back as
// the saved values, and changes nothing when made again. fuzz_settings_file takes the same inputs
// through the files on disk.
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
    const auto values = c.ReadAll(IniFile(c.file));
    SettingsCase::LoadedFrom(values); // the flag numbers and the path's conversion, on any bytes
    if (!IniProperties::WhyLaterSectionsCount(c.file, c.entries).empty())
        std::abort();
    if (!c.Savable())
        return 0;

    const std::string saved = IniProperties::Saved(c.file, c.entries);
    if (!IniProperties::WhyNotKept(c.file, saved, c.entries).empty())
        std::abort();
    if (IniProperties::Saved(saved, c.entries) != saved)
        std::abort();
    if (c.Representable() && !(SettingsCase::LoadedFrom(c.ReadAll(IniFile(saved))) == c.SavedValues()))
        std::abort();
    return 0;
}
