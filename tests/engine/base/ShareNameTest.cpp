// Names every share takes, as typed into a save dialog: the share's rule and the extension added.
#include "engine/base/ShareName.h"

#include <gtest/gtest.h>

namespace {

// Runs NameToSave over tables of typed names and checks both sides of its result: the name with
// its extension, or the Japanese message saying why a share refuses it. Each row of the main table
// holds either a name or a problem, and the loop picks its checks by which one is set. The later
// tests cover the byte limit and dialogs with other extension lists.
struct SaveCase {
    const char* typed;
    const char* name; // what is saved; nullptr when refused
    // Accepted rows leave this out. A refused row must give it, because the loop compares it as
    // text and a null pointer is no text.
    const char* problem = nullptr;
};

const std::vector<std::string> kPdf = { ".pdf" };

// A device name is judged by the part before the dot and without regard to case, so aux.txt and
// Con.pdf are refused while COM10 passes.
constexpr SaveCase kSaves[] = {
    { "きろく", "きろく.pdf" },
    { "きろく.pdf", "きろく.pdf" },
    { "きろく.PDF", "きろく.PDF" }, // the share does not tell case apart
    { "きろく.txt", "きろく.txt.pdf" },
    { "1年1組 5月", "1年1組 5月.pdf" },
    { "きろく.2024.05", "きろく.2024.05.pdf" }, // dots inside are the name's own
    { ".pdf", ".pdf.pdf" }, // a name that is the extension alone is no name with it
    { "COM10", "COM10.pdf" },
    { "", nullptr, "名前が空です" },
    { "a:b", nullptr, "「a:b」には \\ / : * ? \" < > | は使えません" },
    { "what?", nullptr, "「what?」には \\ / : * ? \" < > | は使えません" },
    { "a*b", nullptr, "「a*b」には \\ / : * ? \" < > | は使えません" },
    { "a\\b", nullptr, "「a\\b」には \\ / : * ? \" < > | は使えません" },
    { "\"q\"", nullptr, "「\"q\"」には \\ / : * ? \" < > | は使えません" },
    { "<a>", nullptr, "「<a>」には \\ / : * ? \" < > | は使えません" },
    { "a|b", nullptr, "「a|b」には \\ / : * ? \" < > | は使えません" },
    { "a\tb", nullptr, "「a\tb」には見えない制御文字があります" },
    { "きろく.", nullptr, "「きろく.」の最後に点や空白は使えません" },
    { "きろく ", nullptr, "「きろく 」の最後に点や空白は使えません" },
    { "きろく　", nullptr, "「きろく　」の最後に点や空白は使えません" },
    { " きろく", nullptr, "「 きろく」の最初に空白は使えません" },
    { "..", nullptr, "「..」は名前に使えません" },
    { "nul", nullptr, "「nul」は Windows のファイル名に使えません" },
    { "aux.txt", nullptr, "「aux.txt」は Windows のファイル名に使えません" },
    { "Con.pdf", nullptr, "「Con.pdf」は Windows のファイル名に使えません" },
    { "lpt9", nullptr, "「lpt9」は Windows のファイル名に使えません" },
};

TEST(ShareNameTest, SaveNameGetsItsExtensionOrSaysWhyNoShareTakesIt)
{
    for (const SaveCase& c : kSaves) {
        const SaveName saved = NameToSave(c.typed, kPdf);
        if (c.name != nullptr) {
            EXPECT_EQ(saved.problem, std::nullopt) << c.typed;
            EXPECT_EQ(saved.name, c.name) << c.typed;
        } else {
            EXPECT_EQ(saved.problem.value_or("(taken)"), c.problem) << c.typed;
        }
    }
}

TEST(ShareNameTest, ExtensionThatMakesTheNameTooLongIsRefused)
{
    const std::string longest(251, 'a'); // 255 bytes with ".pdf"
    EXPECT_EQ(NameToSave(longest, kPdf).name, longest + ".pdf");
    EXPECT_EQ(NameToSave(longest, kPdf).problem, std::nullopt);
    // 252 bytes typed and 4 added make 256, one too many, and the message quotes the name with its
    // extension.
    EXPECT_EQ(
        NameToSave(longest + "a", kPdf).problem.value_or(""), "「" + longest + "a.pdf」は長すぎます（255 バイトまで）");
    // Here the typed name is too long by itself, so the message quotes it without the extension.
    EXPECT_EQ(NameToSave(std::string(256, 'a'), kPdf).problem.value_or(""),
        "「" + std::string(256, 'a') + "」は長すぎます（255 バイトまで）");
}

TEST(ShareNameTest, EachDialogAddsItsOwnExtension)
{
    struct ExtensionCase {
        std::vector<std::string> extensions;
        const char* typed;
        const char* name;
    };
    // With several extensions the first is the one added, but a name that already ends in another
    // of them is kept: .csv and .txt leave まちがい.txt alone.
    const ExtensionCase cases[] = {
        { { ".xlsx" }, "きろく", "きろく.xlsx" }, { { ".xlsx" }, "きろく.XLSX", "きろく.XLSX" },
        { { ".csv" }, "まちがい", "まちがい.csv" }, { { ".csv", ".txt" }, "まちがい.txt", "まちがい.txt" },
        { { ".csv", ".txt" }, "まちがい", "まちがい.csv" }, { {}, "なんでも", "なんでも" }, // all files: nothing added
    };
    for (const ExtensionCase& c : cases)
        EXPECT_EQ(NameToSave(c.typed, c.extensions).name, c.name) << c.typed;
}

} // namespace
