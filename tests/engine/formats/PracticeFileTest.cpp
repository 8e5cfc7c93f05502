// The practice's file in the class folder: what it holds, what a damaged one comes to, and its
// replacement whole or not at all.
#include "engine/formats/PracticeFile.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/formats/DrillFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks the practice file from both ends: bytes parsed into a PracticeSetup, with defaults for
// what is damaged, and setups written to a class folder and read back. Facts are compared as text
// through Texts, and Japanese file contents are built with Cp932, whose value() throws on a text
// the code page cannot hold. Tests of refused or failed writes save a good file first and compare
// its bytes afterwards, so they show that the old practice survives.
std::string Cp932(const std::string& utf8) { return Utf8ToCp932(utf8).value(); }

// Keeps the order and any repeats, so comparing two texts also catches a reordered or doubled
// fact. An empty set gives an empty text.
std::string Texts(const std::vector<Fact>& facts)
{
    std::string text;
    for (const Fact& f : facts)
        text += (text.empty() ? "" : " ") + FactText(f);
    return text;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    std::int32_t count;
    std::int32_t fluency;
    const char* from;
    const char* facts; // "default" for the 132 facts
};

// A bad value costs only its own key: fluency=5 falls back to 6 while the fact 1+1 after it is
// kept. With no facts in the file the default set is used and the from name is dropped, since that
// set came from no file. Of the six lines in the row on Start's rules two facts remain, 3+4 once
// and 0-0.
const ParseCase kParses[] = {
    { "as written", Cp932("count=12\r\nfluency=3\r\nfrom=たし算.csv\r\n3,+,4\r\n10,-,6\r\n"), 12, 3, "たし算.csv",
        "3+4 10-6" },
    { "empty: every default", "", 20, 6, "", "default" },
    { "keys only: the default set, named by no file", "count=5\r\nfluency=12\r\nfrom=x.csv\r\n", 5, 12, "", "default" },
    { "LF line ends and no last line end", "fluency=12\ncount=7\n1,+,1\n2,-,1", 7, 12, "", "1+1 2-1" },
    { "a fluency time that is not a choice", "fluency=5\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "fluency full width", Cp932("fluency=３\r\n1,+,1\r\n"), 20, 6, "", "1+1" },
    { "count 0", "count=0\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "count past a problem file", "count=501\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "count 500", "count=500\r\n1,+,1\r\n", 500, 6, "", "1+1" },
    { "count negative", "count=-3\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "count with a tail", "count=20x\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "count past 32 bits", "count=99999999999\r\n1,+,1\r\n", 20, 6, "", "1+1" },
    { "facts by Start's rules: bad lines skipped, each fact once, in its order",
        "9,+,5\r\n3,+,4\r\n3, +,4\r\n3,+,4\r\n12,-,30\r\n0,-,0\r\n", 20, 6, "", "3+4 0-0" },
    { "a from that looks like a problem is not one", "from=3,+,4\r\n", 20, 6, "", "default" },
};

TEST(PracticeFileTest, ParsesWhatIsThereAndFallsBackOnWhatIsDamaged)
{
    const std::string defaultSet = Texts(DefaultPracticeFacts());
    for (const ParseCase& c : kParses) {
        SCOPED_TRACE(c.name);
        const PracticeSetup setup = ParsePracticeFile(c.bytes);
        EXPECT_EQ(setup.count, c.count);
        EXPECT_EQ(setup.fluencySeconds, c.fluency);
        EXPECT_EQ(setup.from, c.from);
        // The marker is wrapped in std::string so that its characters are compared, not two
        // pointers.
        EXPECT_EQ(Texts(setup.facts), std::string(c.facts) == "default" ? defaultSet : c.facts);
    }
}

TEST(PracticeFileTest, DefaultSetIsEverySumToTenAndItsInverses)
{
    const std::vector<Fact> facts = DefaultPracticeFacts();
    ASSERT_EQ(facts.size(), 132u);
    // Totals 0 to 10 can be made in 1, 2, ... 11 ways, which adds up to 66 sums and leaves 66 of
    // the 132 for subtraction.
    EXPECT_EQ(std::count_if(facts.begin(), facts.end(), [](const Fact& f) { return f.op == '+'; }), 66);
    for (const Fact& f : facts) {
        EXPECT_GE(FactAnswer(f), 0) << FactText(f);
        EXPECT_LE(FactAnswer(f), 10) << FactText(f);
        // The bounds on the answer do not cover this: 12-5 gives 7 but uses a number past 10.
        EXPECT_LE(std::max(f.left, f.right), 10) << FactText(f);
    }
}

TEST(PracticeFileTest, WrittenInCodePage932AndReadBackAsItWas)
{
    TempDir dir;
    // 15 and 12 differ from the defaults 20 and 6, so a value lost in writing or reading would
    // show.
    const PracticeSetup setup { { { '+', 3, 4 }, { '-', 10, 6 }, { '+', 0, 0 } }, 15, 12, "くり上がりなし.csv" };
    WriteClassPractice(dir.Path(), setup);
    // No use line is expected, as the setup leaves inUse at its initial value; the facts keep the
    // order given, not a sorted one.
    EXPECT_EQ(ReadBytes(ClassPracticePath(dir.Path())),
        Cp932("count=15\r\nfluency=12\r\nfrom=くり上がりなし.csv\r\n3,+,4\r\n10,-,6\r\n0,+,0\r\n"));
    const PracticeRead read = ReadClassPractice(dir.Path());
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.setup, setup);
    // The file is a problem file too: Start would ask its facts.
    EXPECT_EQ(Texts(ReadFactSet(ClassPracticePath(dir.Path()))), "3+4 10-6 0+0");
}

// A practice the teacher stops offering keeps its set and pace in the file for later, and an
// older file without the line is offered.
TEST(PracticeFileTest, PracticeNotOfferedKeepsItsSetup)
{
    TempDir dir;
    PracticeSetup setup { { { '+', 3, 4 } }, 15, 12, "a.csv" };
    setup.inUse = false;
    WriteClassPractice(dir.Path(), setup);
    // The use=0 line is written only for a practice not offered, after the other keys and before
    // the facts.
    EXPECT_EQ(ReadBytes(ClassPracticePath(dir.Path())), "count=15\r\nfluency=12\r\nfrom=a.csv\r\nuse=0\r\n3,+,4\r\n");
    PracticeRead read = ReadClassPractice(dir.Path());
    EXPECT_TRUE(read.saved);
    // saved tells that the file is there, InForce that the practice is also offered, so the two
    // part ways here.
    EXPECT_FALSE(read.InForce());
    EXPECT_EQ(read.setup, setup);
    EXPECT_EQ(Texts(ReadFactSet(ClassPracticePath(dir.Path()))), "3+4") << "the line is no problem to Start";

    // Saving again has to drop the use=0 line, or the practice would stay switched off after the
    // teacher offers it.
    setup.inUse = true;
    WriteClassPractice(dir.Path(), setup);
    read = ReadClassPractice(dir.Path());
    EXPECT_TRUE(read.InForce());
    EXPECT_EQ(read.setup, setup);
    EXPECT_TRUE(ParsePracticeFile("use=1\r\n1,+,1\r\n").inUse);
    EXPECT_TRUE(ParsePracticeFile("1,+,1\r\n").inUse);
}

TEST(PracticeFileTest, WhatCannotBeWrittenIsRefusedBeforeTheFileIsTouched)
{
    TempDir dir;
    const PracticeSetup good { { { '+', 1, 1 } }, 20, 6, "" };
    WriteClassPractice(dir.Path(), good);
    const std::string before = ReadBytes(ClassPracticePath(dir.Path()));
    struct Bad {
        const char* name;
        PracticeSetup setup;
    };
    // Each row spoils one field of the good setup, so the refusal can come from that field alone.
    // A line break in the name would end the from line early and put the rest into the file as a
    // line of its own.
    const Bad kBad[] = {
        { "count 0", { good.facts, 0, 6, "" } },
        { "count 501", { good.facts, 501, 6, "" } },
        { "fluency 5", { good.facts, 20, 5, "" } },
        { "a name with a line break", { good.facts, 20, 6, "a\r\nfacts=1" } },
        { "a name code page 932 cannot hold", { good.facts, 20, 6, "😀.csv" } },
    };
    for (const Bad& c : kBad) {
        SCOPED_TRACE(c.name);
        // invalid_argument marks a setup that cannot be written, as against the IoError of a write
        // that fails on disk.
        EXPECT_THROW(WriteClassPractice(dir.Path(), c.setup), std::invalid_argument);
        EXPECT_EQ(ReadBytes(ClassPracticePath(dir.Path())), before);
    }
}

TEST(PracticeFileTest, MissingFileIsTheDefaultsAndOneThatCannotBeReadSaysWhy)
{
    TempDir dir;
    const PracticeRead missing = ReadClassPractice(dir.Path());
    EXPECT_EQ(missing.error, "");
    EXPECT_FALSE(missing.saved) << "the defaults alone are no teacher's choice";
    EXPECT_FALSE(missing.InForce());
    EXPECT_EQ(missing.setup.count, kDefaultPracticeCount);
    EXPECT_EQ(missing.setup.fluencySeconds, kDefaultFluencySeconds);
    EXPECT_EQ(missing.setup.facts.size(), 132u);

    // A folder under the file's name makes a path that exists but cannot be read as a file, which
    // must not pass for a missing one.
    std::filesystem::create_directory(ClassPracticePath(dir.Path()));
    const PracticeRead folder = ReadClassPractice(dir.Path());
    EXPECT_EQ(folder.error, "ファイルではなくフォルダーです");
    EXPECT_TRUE(folder.InForce()) << "a file there but out of reach is still the teacher's: Start says so";
    EXPECT_EQ(folder.setup.facts.size(), 132u);
    // The folder has to go before a file can be written under the same name.
    std::filesystem::remove(ClassPracticePath(dir.Path()));

    // This is 1,048,577 bytes, one past 1 MiB, and all of it blank lines, so the size is what is
    // wrong with it.
    WriteBytes(ClassPracticePath(dir.Path()), std::string((1u << 20) + 1, '\n'));
    EXPECT_EQ(ReadClassPractice(dir.Path()).error, "ファイルが大きすぎます");

    // A class folder that is a file: the path runs through it.
    WriteBytes(dir.File("file"), "x");
    EXPECT_NE(ReadClassPractice(dir.File("file")).error, "");
}

TEST(PracticeFileTest, FailedReplaceLeavesThePreviousFileWholeAndNothingBeside)
{
    TempDir dir;
    const PracticeSetup first { { { '+', 1, 1 } }, 20, 6, "" };
    WriteClassPractice(dir.Path(), first);
    const std::string before = ReadBytes(ClassPracticePath(dir.Path()));
    PracticeSetup large = first;
    large.facts = DefaultPracticeFacts(); // some 900 bytes, past the limit
    {
        // The limit lies between the two setups: the first file takes far fewer than 200 bytes,
        // the large one more. The inner block ends the limit before the checks below.
        FileSizeLimit limit(200);
        EXPECT_THROW(WriteClassPractice(dir.Path(), large), IoError);
    }
    EXPECT_EQ(ReadBytes(ClassPracticePath(dir.Path())), before);
    // The one entry shows that no half-written file was left next to the practice.
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { kClassPracticeName });
    // A class folder that is not there.
    EXPECT_THROW(WriteClassPractice(dir.File("no-such-folder"), first), IoError);
}

TEST(PracticeFileTest, SetFromAProblemFileOrWhyNot)
{
    TempDir dir;
    // Bad and repeated lines are passed over without an error as long as one good problem remains;
    // none.csv below has none and is refused.
    WriteBytes(dir.File("set.csv"), "3,+,4\r\n3,+,4\r\nabc\r\n10,-,6\r\n");
    EXPECT_EQ(Texts(ReadFactSet(dir.File("set.csv"))), "3+4 10-6");
    WriteBytes(dir.File("none.csv"), "abc\r\n11,+,1\r\n");
    struct Refused {
        std::string path;
        const char* why;
    };
    const Refused kRefused[] = {
        { dir.File("missing.csv"), "ファイルが見つかりません" },
        { dir.Path(), "ファイルではなくフォルダーです" },
        { dir.File("none.csv"), "正しい問題がありません" },
    };
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.path);
        try {
            ReadFactSet(c.path);
            // Reached only if the read did not throw; it records the failure and lets the other
            // rows run.
            ADD_FAILURE() << "read";
        } catch (const FactSetError& e) {
            EXPECT_STREQ(e.what(), c.why);
        }
    }
}

} // namespace
