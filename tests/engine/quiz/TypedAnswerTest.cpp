// Digits typed on the keyboard gathering into an answer: every digit but "1" is an answer at once,
// a "1" waits for a second digit, for Enter or for a pause, whatever the problem on screen.
#include "engine/quiz/TypedAnswer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What is done, and when on the monotonic clock: a digit "0" to "9", "enter", "back", "clear", or
// "tick" (the clock looked at).
struct Step {
    const char* action;
    std::int32_t ms;
};

struct TypingCase {
    const char* name;
    std::vector<Step> steps;
    // What each step gives, an answer in [ ], "-" for none; then what is still pending, after "|".
    const char* outcome;
};

const std::int32_t kPause = TypedAnswer::kPauseMs;

const TypingCase kTypings[] = {
    { "a digit other than 1 is an answer at once", { { "7", 0 } }, "[7] |" },
    { "0 is an answer at once", { { "0", 0 } }, "[0] |" },
    { "1 waits, then 0 makes 10", { { "1", 0 }, { "0", 300 } }, "- [10] |" },
    { "1 then another digit: a number no key offers", { { "1", 0 }, { "1", 300 } }, "- [11] |" },
    { "1 and Enter", { { "1", 0 }, { "enter", 10 } }, "- [1] |" },
    { "1 left alone for the pause", { { "1", 0 }, { "tick", kPause - 1 }, { "tick", kPause } }, "- - [1] |" },
    { "the pause counts from the last digit", { { "1", 5000 }, { "tick", 5000 + kPause - 1 } }, "- - |1" },
    { "Enter with nothing typed", { { "enter", 0 } }, "- |" },
    { "a tick with nothing typed", { { "tick", 10 * kPause } }, "- |" },
    { "Backspace takes the 1 back", { { "1", 0 }, { "back", 10 }, { "tick", 2 * kPause } }, "- - - |" },
    { "Backspace with nothing typed", { { "back", 0 }, { "3", 10 } }, "- [3] |" },
    { "Clear forgets the 1", { { "1", 0 }, { "clear", 10 }, { "enter", 20 } }, "- - - |" },
    { "a 1 after an answer waits again", { { "5", 0 }, { "1", 10 } }, "[5] - |1" },
    { "the pause across the clock's wrap",
        { { "1", 0x7FFFFFFF - 100 }, { "tick", static_cast<std::int32_t>(0x80000000u + 900u) } }, "- [1] |" },
    { "not yet at the wrap", { { "1", 0x7FFFFFFF - 100 }, { "tick", static_cast<std::int32_t>(0x80000000u + 800u) } },
        "- - |1" },
};

TEST(TypedAnswerTest, DigitsGatherIntoAnswers)
{
    for (const TypingCase& c : kTypings) {
        SCOPED_TRACE(c.name);
        TypedAnswer typed;
        std::string outcome;
        for (const Step& step : c.steps) {
            const std::string action = step.action;
            std::optional<std::string> answer;
            if (action == "enter")
                answer = typed.Enter();
            else if (action == "tick")
                answer = typed.Tick(step.ms);
            else if (action == "back")
                typed.Backspace();
            else if (action == "clear")
                typed.Clear();
            else
                answer = typed.Digit(action[0] - '0', step.ms);
            outcome += answer ? "[" + *answer + "] " : "- ";
        }
        EXPECT_EQ(outcome + "|" + typed.Pending(), c.outcome);
    }
}

TEST(TypedAnswerTest, TheDigitOfATypedCharacter)
{
    const std::pair<const char*, int> cases[] = {
        { "0", 0 },
        { "9", 9 },
        { "０", 0 },
        { "５", 5 },
        { "９", 9 }, // full width, from an input method
        { "a", -1 },
        { "", -1 },
        { "10", -1 },
        { "/", -1 },
        { ":", -1 }, // one character, a digit
        { "\xEF\xBC\x8F", -1 },
        { "\xEF\xBC\x9A", -1 }, // U+FF0F and U+FF1A, either side of the full-width digits
        { "\xEF\xBD\x90", -1 },
        { "一", -1 },
        { "5 ", -1 },
    };
    for (const auto& [text, digit] : cases)
        EXPECT_EQ(TypedDigit(text), digit) << text;
}

} // namespace
