#include "engine/base/Cp932.h"
#include "engine/base/Format.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    int ms;
    const char* status; // from the whole milliseconds
    const char* report; // from the stored single-precision value
};
constexpr TimeCase kTimes[] = { { 0, "0.0", "0.0" }, { 49, "0.0", "0.0" }, { 50, "0.1", "0.1" }, { 250, "0.3", "0.3" },
    { 350, "0.4", "0.3" }, { 1249, "1.2", "1.2" }, { 1250, "1.3", "1.3" }, { 2050, "2.1", "2.0" },
    { 75'000, "75.0", "75.0" }, { 12'345'678, "12345.7", "12345.7" }, { 86'399'999, "86400.0", "86400.0" } };

TEST(FormatTest, StatusAndReportRoundTheSameTimeTheirOwnWay)
{
    for (const TimeCase& c : kTimes) {
        EXPECT_EQ(FormatTenthsFromMs(c.ms, "."), c.status) << c.ms;
        EXPECT_EQ(FormatSeconds(static_cast<float>(c.ms / 1000.0), "."), c.report) << c.ms;
    }
}

TEST(FormatTest, SeparatorAndSign)
{
    EXPECT_EQ(FormatSeconds(2.5f, ","), "2,5");
    EXPECT_EQ(FormatTenthsFromMs(1250, "٫"), "1٫3");
    EXPECT_EQ(FormatSeconds(-1.25f, "."), "-1.3");
    EXPECT_EQ(FormatSeconds(-0.04f, "."), "0.0");
    EXPECT_EQ(FormatTenthsFromMs(-1250, "."), "-1.3");
    EXPECT_EQ(FormatSeconds(0.0001f, "."), "0.0");
    EXPECT_EQ(FormatSeconds(0.05f, "."), "0.1");
}

TEST(Cp932Test, EncodesTheProgramsTexts)
{
    EXPECT_EQ(Utf8ToCp932("○×"), "\x81\x9B\x81\x7E");
    EXPECT_EQ(Utf8ToCp932("－　"), "\x81\x7C\x81\x40");
    EXPECT_EQ(Utf8ToCp932("\\"), "\\");
    EXPECT_EQ(Utf8ToCp932("回数,問題,答え,結果,時間")->size(), 24u);
    EXPECT_EQ(Utf8ToCp932("ﾌｧｲﾙ"), "\xCC\xA7\xB2\xD9");
    EXPECT_FALSE(Utf8ToCp932("😀").has_value());
    // The code page's 0x5C is \ and its 0x7E is ~: ¥ and ‾ have no form of their own.
    for (const char* changed : { "/¥500.csv", "a‾", "〜" })
        EXPECT_FALSE(Utf8ToCp932(changed).has_value()) << changed;
    EXPECT_FALSE(Utf8ToCp932("\xFF").has_value());
}

TEST(Cp932Test, DecodingNeverFails)
{
    EXPECT_EQ(Cp932ToUtf8("\x91\xAB\x82\xB5\x8E\x5A.csv"), "足し算.csv");
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8(std::string("\xA0\0b", 3)), std::string("\xEF\xBF\xBD\0b", 5));
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s += static_cast<char>(i);
        return s;
    }();
    // ASCII as it is; a lead byte takes the next byte as its pair; bytes that are no character, and
    // pairs that are none, become U+FFFD; 0xA1 to 0xDF are the half-width katakana.
    std::string halfWidthKatakana;
    for (char32_t c = U'\uFF61'; c <= U'\uFF9F'; ++c)
        halfWidthKatakana += "\xEF" + std::string(1, static_cast<char>(c < U'\uFF80' ? 0xBD : 0xBE))
            + static_cast<char>(0x80 | (c & 0x3F));
    EXPECT_EQ(Cp932ToUtf8(all),
        all.substr(0, 128) + "�≠ヤ��㊧炎旧克署葬灯楓利劒屆撼泛" + halfWidthKatakana
            + "珮粤蒟跚韜���濵�\ue0b0\ue22a\ue3a4\ue51e\ue698涇����");
}

} // namespace
