// Code page 932 at a file's edge: what it holds, what it refuses, and decoding that never fails.
#include "engine/base/Cp932.h"

#include <gtest/gtest.h>

namespace {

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
