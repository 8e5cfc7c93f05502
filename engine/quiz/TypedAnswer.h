#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Digits typed on the keyboard gather into an answer. Answers run from 0 to 10, so every digit but
// "1" is an answer at once; a "1" waits for a second digit ("10", or a number no key offers, which
// is judged wrong like any other), for Enter, or for a pause, and then counts as 1. The rule does
// not look at the problem on screen: whether a "1" waits must not give the answer away.
class TypedAnswer {
public:
    static constexpr std::int32_t kPauseMs = 1000;

    // A digit typed at a reading of the monotonic clock; the answer to judge, when it is complete.
    std::optional<std::string> Digit(int digit, std::int32_t nowMs);
    // Enter: the digits typed so far, when there are any.
    std::optional<std::string> Enter();
    // The clock has moved on: a "1" left alone for the pause is an answer.
    std::optional<std::string> Tick(std::int32_t nowMs);
    void Backspace();
    void Clear();

    // The digits typed and not judged yet, to show while they are typed.
    const std::string& Pending() const { return m_pending; }

private:
    std::optional<std::string> Take();

    std::string m_pending;
    std::int32_t m_typedAtMs = 0;
};

// The digit of a typed character: ASCII "0" to "9" or full-width "０" to "９" (an input method in
// Japanese mode types those); -1 for any other text.
int TypedDigit(const std::string& utf8);
