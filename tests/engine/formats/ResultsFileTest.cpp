// The results file read back: its rows parsed, and its name.
#include "engine/formats/ResultsFile.h"
#include "engine/base/Cp932.h"
#include "tests/engine/records/ResultsFixture.h"

#include <gtest/gtest.h>

namespace {

// A case expects either answers or an error; for a file that is refused the answers have to be
// empty.
struct ParseCase {
    const char* name;
    // The bytes as they lie on disk. A case whose header is not put into the code page stands for
    // a file from elsewhere.
    std::string bytes;
    const char* answers; // as Describe gives them
    const char* error; // "" when the file parses
};

const ParseCase kParses[] = {
    { "good", ResultsBytes({ kHeader, "1,3+4,7,○,2.5", "2,12-5,7,×,4.0", "3,0+0,0,○,0.0" }),
        "3+4 ○ 2.5, 12-5 × 4.0, 0+0 ○ 0.0", "" },
    { "long times", ResultsBytes({ kHeader, "1,10-3,7,○,12345.7" }), "10-3 ○ 12345.7", "" },
    { "header only: a run stopped before any answer", ResultsBytes({ kHeader }), "", "" },
    { "LF line ends of an editor", Utf8ToCp932(kHeader + "\n1,3+4,7,○,2.5\n").value(), "3+4 ○ 2.5", "" },
    { "empty", "", "", "空のファイルです" },
    { "cut inside a row", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }) + Utf8ToCp932("2,5-5,0,").value(), "",
        "3 行目の途中で切れています" },
    { "cut inside the header", Utf8ToCp932("回数,問題").value(), "", "1 行目の途中で切れています" },
    { "cut before the last line end", ResultsBytes({ kHeader }) + "1,3+4,7,\x81\x9B,2.5\r", "",
        "2 行目の途中で切れています" },
    { "a UTF-8 header: a foreign file", kHeader + "\r\n1,3+4,7,○,2.5\r\n", "",
        "結果ファイルの見出し（回数,問題,答え,結果,時間）がありません" },
    { "another program's CSV", "name,score\r\nA,10\r\n", "",
        "結果ファイルの見出し（回数,問題,答え,結果,時間）がありません" },
    { "rows out of order", ResultsBytes({ kHeader, "1,3+4,7,○,2.5", "3,1+1,2,○,1.0" }), "",
        "3 行目が結果の形ではありません" },
    { "answer that does not fit the problem", ResultsBytes({ kHeader, "1,3+4,8,○,2.5" }), "",
        "2 行目が結果の形ではありません" },
    { "mark that is neither ○ nor ×", ResultsBytes({ kHeader, "1,3+4,7,x,2.5" }), "",
        "2 行目が結果の形ではありません" },
    { "time without its tenths", ResultsBytes({ kHeader, "1,3+4,7,○,2" }), "", "2 行目が結果の形ではありません" },
    { "a sixth field", ResultsBytes({ kHeader, "1,3+4,7,○,2.5,x" }), "", "2 行目が結果の形ではありません" },
    { "a blank line", ResultsBytes({ kHeader, "1,3+4,7,○,2.5", "" }), "", "3 行目が結果の形ではありません" },
    { "a number too long to be one", ResultsBytes({ kHeader, "1,3+4,7,○,12345678901.0" }), "",
        "2 行目が結果の形ではありません" },
};

TEST(ResultsFileTest, GoodTruncatedForeignAndEmptyFiles)
{
    for (const ParseCase& c : kParses) {
        SCOPED_TRACE(c.name);
        // The list starts with an answer, 9+9, that no case expects. If ParseResults merely
        // appended, or left the list alone on an error, it would show up in the comparison below.
        // The file with only a header needs it gone on success as well.
        std::vector<RecordedAnswer> answers { { { '+', 9, 9 }, true, 1 } };
        const auto error = ParseResults(c.bytes, answers);
        // Without an error this gives empty text, which matches the "" of the cases that parse.
        EXPECT_EQ(error.value_or(""), c.error);
        EXPECT_EQ(Describe(answers), c.answers) << "nothing is kept of a file that does not parse";
    }
}

TEST(ResultsFileTest, ResultsFileNames)
{
    // Turns the outcome into one text to compare: the time stamp, # and the number, then | and the
    // copy mark if there is one. A refused name gives "-", which cannot be mistaken for an
    // accepted one, since those contain a #.
    const auto when = [](std::string_view name) {
        const auto parsed = ParseResultsName(name);
        if (!parsed)
            return std::string("-");
        return ResultsStamp(parsed->when) + "#" + std::to_string(parsed->suffix)
            + (parsed->copy.empty() ? "" : "|" + parsed->copy);
    };
    // The program's own names, and the conflict copies sync services make of them: each a run.
    struct Name {
        const char* name;
        const char* parsed;
    };
    // A name without _N has the number 1. The copy mark is kept whole, including the dot, space or
    // hyphen it starts with, and two marks in a row stay together as one text. The number is read
    // before the mark: _2-DESKTOP_7G gives 2 and -DESKTOP_7G, whose underscore starts no second
    // number.
    const Name names[] = {
        { "kekka20240309140507.csv", "20240309140507#1" },
        { "kekka20250101090507_2.csv", "20250101090507#2" },
        { "kekka20250101090507_13.csv", "20250101090507#13" },
        { "kekka20240309140507.sync-conflict-20240310-101112-ABCDEFG.csv",
            "20240309140507#1|.sync-conflict-20240310-101112-ABCDEFG" },
        { "kekka20240309140507_2.sync-conflict-20240310-101112-Z7Q2K9M.csv",
            "20240309140507#2|.sync-conflict-20240310-101112-Z7Q2K9M" },
        { "kekka20240309140507.sync-conflict-20240310-101112-ABCDEFG.sync-conflict-20240311-080000-HIJKLMN.csv",
            "20240309140507#1|.sync-conflict-20240310-101112-ABCDEFG.sync-conflict-20240311-080000-HIJKLMN" },
        { "kekka20240309140507 (conflicted copy 2024-03-10 101112).csv",
            "20240309140507#1| (conflicted copy 2024-03-10 101112)" },
        { "kekka20240309140507_3 (conflicted copy 2024-03-10 101112).csv",
            "20240309140507#3| (conflicted copy 2024-03-10 101112)" },
        { "kekka20240309140507 (先生's conflicted copy 2024-03-10).csv",
            "20240309140507#1| (先生's conflicted copy 2024-03-10)" },
        { "kekka20240309140507 (Sato's conflicted copy 2024-03-10) (1).csv",
            "20240309140507#1| (Sato's conflicted copy 2024-03-10) (1)" },
        { "kekka20240309140507-PC-ROOM2.csv", "20240309140507#1|-PC-ROOM2" },
        { "kekka20240309140507_2-DESKTOP_7G.csv", "20240309140507#2|-DESKTOP_7G" },
    };
    for (const Name& n : names)
        EXPECT_EQ(when(n.name), n.parsed) << n.name;
    // The stamp needs exactly 14 digits, so 13 and 15 fail, and it has to be a possible time,
    // which month 13 and hour 25 are not. _1 is refused, as a name without a number already counts
    // as 1, and so is _02 with its leading zero. The name has to end in .csv in lower case. A
    // number behind the sync-conflict mark is not accepted either.
    for (const char* other : { "kekka2024030914050.csv", "kekka202403091405077.csv", "kekka20240309140507_1.csv",
             "kekka20240309140507_02.csv", "kekka20240309140507_.csv", "kekka20240309140507.CSV",
             "kekka20241309140507.csv", "kekka20240309250507.csv", "xkekka20240309140507.csv",
             "kekka20240309140507.csv.bak", "まちがい20240309.csv",
             // Marks that are none of a sync service's, or cut short; a mark before the _N.
             "kekka20240309140507.sync-conflict-20240310-1011-ABCDEFG.csv",
             "kekka20240309140507.sync-conflict-20240310-101112-.csv", "kekka20240309140507 (copy).csv",
             "kekka20240309140507 (conflicted copy 2024-03-10 101112.csv", "kekka20240309140507-.csv",
             "kekka20240309140507-PC ROOM.csv", "kekka20240309140507 (Sato conflicted copy 2024-03-10).csv",
             "kekka20240309140507_1-PC.csv", "kekka20240309140507-PC_2.csv.tmp",
             "kekka20240309140507.sync-conflict-20240310-101112-ABCDEFG_2.csv",
             // The services' own temporary files.
             ".syncthing.kekka20240309140507.csv.tmp", "~kekka20240309140507.csv.tmp",
             ".~lock.kekka20240309140507.csv#" })
        EXPECT_EQ(when(other), "-") << other;
}

} // namespace
