#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Where the program's files are, each folder ending in '/'. The portable layout has the program
// folder for all three; the installed layout reads what it ships from <prefix>/share/pikuno/ and
// writes per user, since a program under /usr may not write beside itself.
struct Folders {
    std::string data; // shipped and read only: the problem files, the help
    std::string settings; // pikuno.ini
    std::string results; // the results files and the teacher's copies of the problem files
};

// What the engine needs from the system. The real one reads the clock, the file system and the
// locale; tests put their own in place with ScopedPlatform, so no test sleeps or depends on today.
class Platform {
public:
    virtual ~Platform() = default;

    // Whole milliseconds on a clock that only goes forward (not the time of day, which midnight and
    // a clock being set move), kept in 32 bits: differences of two readings are taken modulo 2^32.
    virtual std::int32_t MonotonicMs() const = 0;
    // Waits that long on that clock: a write that finds its file held by another machine waits so
    // before it tries again.
    virtual void SleepMs(std::int32_t ms) = 0;
    virtual LocalDateTime Now() const = 0;
    // True when something that is not a folder is at the path (a link followed): a FIFO or a device
    // counts, so that whoever reads it can say it cannot be read rather than that it is missing.
    virtual bool FileExists(const std::string& path) const = 0;
    // The folder that holds the executable, ending in '/'.
    virtual std::string ProgramFolder() const = 0;
    // The folders of the layout in force; the program folder for each unless told otherwise.
    virtual std::string DataFolder() const { return ProgramFolder(); }
    virtual std::string SettingsFolder() const { return ProgramFolder(); }
    virtual std::string ResultsFolder() const { return ProgramFolder(); }
    // A seed for the random generator, taken from the clock.
    virtual std::uint32_t ClockSeed() const = 0;
    // The decimal separator of the user's locale, as UTF-8.
    virtual std::string DecimalSeparator() const = 0;

    // The random generator: seeded from the clock at every Start, so each Start draws a fresh order.
    void Seed(std::uint32_t seed) { m_random.seed(seed); }
    // A whole number drawn uniformly from 0 to bound - 1 (bound at least 1).
    std::uint32_t Draw(std::uint32_t bound)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(m_random);
    }

private:
    std::mt19937 m_random;
};

class SystemPlatform : public Platform {
public:
    std::int32_t MonotonicMs() const override;
    void SleepMs(std::int32_t ms) override;
    LocalDateTime Now() const override;
    bool FileExists(const std::string& path) const override;
    std::string ProgramFolder() const override;
    std::string DataFolder() const override;
    std::string SettingsFolder() const override;
    std::string ResultsFolder() const override;
    std::uint32_t ClockSeed() const override;
    std::string DecimalSeparator() const override;

    // The layout chosen at start-up. Until it is given, the portable one.
    void UseFolders(const Folders& folders) { m_folders = folders; }

private:
    std::optional<Folders> m_folders;
};

// The real platform, which start-up tells the folders of the layout.
SystemPlatform& RealSystem();

// The executable's own path, links resolved.
std::string ExecutablePath();

// The platform in force.
Platform& System();

// The local date and time as seconds since the epoch, the measure of a file's modification time.
std::int64_t EpochSeconds(const LocalDateTime& when);

// Milliseconds from an earlier MonotonicMs() reading to now; right across a wrap of the 32 bits.
std::int32_t MsSince(std::int32_t earlier);

// Puts another platform in force for its lifetime.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* m_previous;
};
