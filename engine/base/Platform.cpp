/*
 * Answers the engine's questions about time, files and locale from Linux, and keeps the pointer
 * that says which platform is in force. System() follows that pointer, which starts at the one
 * real object and is moved by a ScopedPlatform for its lifetime. MsSince goes through System() as
 * well, so the earlier reading must come from the platform still in force.
 */
#include "engine/base/Platform.h"

#include <chrono>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

SystemPlatform g_system;
Platform* g_current = &g_system;

struct LocalClock {
    std::tm tm {};
    int ms = 0;
};

LocalClock ReadLocalClock()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    LocalClock clock;
    localtime_r(&seconds, &clock.tm);
    clock.ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return clock;
}

} // namespace

std::int32_t SystemPlatform::MonotonicMs() const
{
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    // Keeps the low 32 bits: the reading turns negative after 2^31 ms, about 24.9 days, so two
    // readings are compared through MsSince and not directly.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void SystemPlatform::SleepMs(std::int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalDateTime SystemPlatform::Now() const
{
    const LocalClock c = ReadLocalClock();
    return { c.tm.tm_year + 1900, c.tm.tm_mon + 1, c.tm.tm_mday, c.tm.tm_hour, c.tm.tm_min, c.tm.tm_sec };
}

bool SystemPlatform::FileExists(const std::string& path) const
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExecutablePath()
{
    std::string buffer(4096, '\0');
    for (;;) {
        // readlink cuts a long path without an error and adds no final NUL. A result that fills
        // the buffer may be cut, so only a shorter one is taken; 4096 bytes filled means another
        // try with 8192.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return "./pikuno";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemPlatform::ProgramFolder() const
{
    const std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string SystemPlatform::DataFolder() const { return m_folders ? m_folders->data : ProgramFolder(); }

std::string SystemPlatform::SettingsFolder() const { return m_folders ? m_folders->settings : ProgramFolder(); }

std::string SystemPlatform::ResultsFolder() const { return m_folders ? m_folders->results : ProgramFolder(); }

std::uint32_t SystemPlatform::ClockSeed() const
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

std::string SystemPlatform::DecimalSeparator() const
{
    // The user's locale from the environment, whatever the process's global locale is.
    locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return ".";
    // Copied before freelocale, since the text may belong to the locale object.
    std::string separator = ::nl_langinfo_l(RADIXCHAR, user);
    ::freelocale(user);
    return separator.empty() ? "." : separator;
}

Platform& System() { return *g_current; }

SystemPlatform& RealSystem() { return g_system; }

std::int32_t MsSince(std::int32_t earlier)
{
    // Unsigned subtraction wraps where signed would overflow: from 2147483647 to -2147483648 gives
    // 1. Right for gaps below 2^31 ms.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(System().MonotonicMs()) - static_cast<std::uint32_t>(earlier));
}

ScopedPlatform::ScopedPlatform(Platform& platform)
    : m_previous(g_current)
{
    // The platform is not owned and must outlive this object. Nested scopes must end in reverse
    // order, or the wrong pointer is put back.
    g_current = &platform;
}

ScopedPlatform::~ScopedPlatform() { g_current = m_previous; }

std::int64_t EpochSeconds(const LocalDateTime& when)
{
    std::tm tm {};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    // Lets mktime work out whether summer time holds at that date.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}
