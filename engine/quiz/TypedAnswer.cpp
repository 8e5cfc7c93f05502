/*
 * Gathers typed digits in m_pending until they form an answer, which Digit, Enter or Tick hands
 * over through Take; Take empties the buffer, so each answer comes out once.
 */
#include "engine/quiz/TypedAnswer.h"

#include <cstdint>

namespace {

constexpr std::size_t kMostDigits = 2; // "10"

} // namespace

std::optional<std::string> TypedAnswer::Digit(int digit, std::int32_t nowMs)
{
    m_pending += static_cast<char>('0' + digit);
    m_typedAtMs = nowMs;
    // A 7 goes out at once, while a 1 stays and a following 0 makes "10". Between calls the buffer
    // therefore holds nothing or "1".
    if (m_pending.size() >= kMostDigits || m_pending != "1")
        return Take();
    return std::nullopt;
}

std::optional<std::string> TypedAnswer::Enter()
{
    if (m_pending.empty())
        return std::nullopt;
    return Take();
}

std::optional<std::string> TypedAnswer::Tick(std::int32_t nowMs)
{
    // Unsigned subtraction keeps the wait right when the clock wraps: from 2147483647 to
    // -2147483648 is 1 ms.
    const auto waited
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - static_cast<std::uint32_t>(m_typedAtMs));
    if (m_pending.empty() || waited < kPauseMs)
        return std::nullopt;
    return Take();
}

void TypedAnswer::Backspace()
{
    if (!m_pending.empty())
        m_pending.pop_back();
}

void TypedAnswer::Clear() { m_pending.clear(); }

std::optional<std::string> TypedAnswer::Take()
{
    std::string answer;
    answer.swap(m_pending);
    return answer;
}

int TypedDigit(const std::string& utf8)
{
    if (utf8.size() == 1 && utf8[0] >= '0' && utf8[0] <= '9')
        return utf8[0] - '0';
    // U+FF10 to U+FF19: EF BC 90 to EF BC 99.
    if (utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xEF
        && static_cast<unsigned char>(utf8[1]) == 0xBC) {
        const int low = static_cast<unsigned char>(utf8[2]) - 0x90;
        if (low >= 0 && low <= 9)
            return low;
    }
    return -1;
}
