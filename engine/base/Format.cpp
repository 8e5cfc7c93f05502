/*
 * Writes times as text with one decimal, in integer arithmetic on tenths. Both public functions
 * reduce their input to a sign and a count of tenths, rounded in their own way, and JoinTenths
 * puts the separator between.
 */
#include "engine/base/Format.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string JoinTenths(bool negative, std::uint64_t tenths, const std::string& separator)
{
    // A value that rounds to zero loses its sign: -49 ms gives "0.0".
    std::string text = negative && tenths != 0 ? "-" : "";
    text += std::to_string(tenths / 10);
    text += separator;
    text += static_cast<char>('0' + tenths % 10);
    return text;
}

} // namespace

std::string FormatTenthsFromMs(std::int64_t ms, const std::string& separator)
{
    const bool negative = ms < 0;
    // Negating after the cast to unsigned also works for the smallest int64, whose magnitude does
    // not fit in an int64.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    return JoinTenths(negative, (magnitude + 50) / 100, separator);
}

std::string FormatSeconds(float seconds, const std::string& separator)
{
    // 18 significant digits: one before the point of the exponent form and 17 after it.
    char expansion[64];
    std::snprintf(expansion, sizeof expansion, "%.17e", static_cast<double>(seconds));
    const char* p = expansion;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    // Keeping digits only drops the decimal point, whichever character the locale uses.
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
    }
    const int exponent = std::atoi(p + 1); // value = 0.d1d2d3... × 10^(exponent + 1)

    // Tenths are the digits down to position exponent + 2; the next digit decides the rounding.
    const int keep = exponent + 2;
    // Below 0.01 even the first digit lies past the one that decides the rounding.
    if (keep < 0)
        return JoinTenths(false, 0, separator);
    std::uint64_t tenths = 0;
    for (int i = 0; i < keep; ++i)
        tenths = tenths * 10 + static_cast<std::uint64_t>(i < static_cast<int>(digits.size()) ? digits[i] - '0' : 0);
    // For 0.05f, written 5.00000007...e-02, keep is 0 and the first digit, 5, rounds zero tenths
    // up to "0.1".
    if (keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5')
        ++tenths;
    return JoinTenths(negative, tenths, separator);
}
