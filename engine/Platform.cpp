/*
 * Answers questions about the clock, the file system and the locale through one replaceable
 * object. System() hands out whatever g_current points at: the real system, until a ScopedPlatform
 * puts another in its place and restores the former one when destroyed. Both local time queries
 * split a single clock reading, so their fields belong together.
 */
#include "Platform.h"

#include <chrono>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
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

std::int32_t SystemPlatform::TimeOfDayMs() const
{
    const LocalClock c = ReadLocalClock();
    // A leap second (tm_sec 60) would leave the day's range; hold it at the day's last second.
    const int sec = c.tm.tm_sec > 59 ? 59 : c.tm.tm_sec;
    // At most 86399999, for 23:59:59.999.
    return ((c.tm.tm_hour * 60 + c.tm.tm_min) * 60 + sec) * 1000 + c.ms;
}

LocalDateTime SystemPlatform::Now() const
{
    const LocalClock c = ReadLocalClock();
    return { c.tm.tm_year + 1900, c.tm.tm_mon + 1, c.tm.tm_mday, c.tm.tm_hour, c.tm.tm_min, c.tm.tm_sec };
}

bool SystemPlatform::FileExists(const std::string& path) const
{
    struct stat st {};
    // stat follows links, so a link to a regular file counts, while a folder does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SystemPlatform::ProgramFolder() const
{
    std::string buffer(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return "./";
        // readlink cuts a long path silently, so a full buffer may hold only part of it and is
        // doubled.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // Keeps the slash: "/a/b/prog" gives "/a/b/".
    return buffer.substr(0, buffer.rfind('/') + 1);
}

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
    // Copied before freelocale, which may invalidate the returned text.
    std::string separator = ::nl_langinfo_l(RADIXCHAR, user);
    ::freelocale(user);
    return separator.empty() ? "." : separator;
}

Platform& System()
{
    return *g_current;
}

ScopedPlatform::ScopedPlatform(Platform& platform)
    : m_previous(g_current)
{
    // Only the address is kept: the platform must outlive this scope, and nested scopes must end
    // in reverse order.
    g_current = &platform;
}

ScopedPlatform::~ScopedPlatform()
{
    g_current = m_previous;
}
