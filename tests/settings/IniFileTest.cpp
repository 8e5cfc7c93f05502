// IniFile's writing rules case by case, then what any save and any read must keep, on files made to
// sit on the rules' edges and on many random ones.
#include "settings/IniFile.h"
#include "tests/settings/IniProperties.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace IniProperties;

// Keys that are read, with no value.
const std::vector<IniEntry> kKeys
    = { { "File", "ini", "" }, { "Setting", "kanji", "" }, { "Setting", "output", "" }, { "setting", "SHUFFLE", "" },
          { "SETTING", "color", "" }, { "Other", "k", "" }, { "[a", "b", "" }, { "New", "a", "" } };

// The five keys of a save, then keys that meet what earlier ones added: a key written twice, a
// key in a section only just added, another spelling of a section.
const std::vector<IniEntry> kEntries
    = { { "File", "ini", "/p.csv" }, { "Setting", "kanji", "1" }, { "Setting", "output", "0" },
          { "Setting", "shuffle", "1" }, { "Setting", "color", "0" }, { "New", "a", "1" }, { "new", "B", "2" },
          { "NEW", "A", "3" }, { "setting", "KANJI", "0" }, { "Setting", "extra", "x" }, { "Setting", "EXTRA", "y" } };

TEST(IniFileTest, WritingRules)
{
    struct WriteCase {
        const char* name;
        std::string before;
        std::string after; // with k=v written in section S
    };
    const WriteCase cases[] = {
        { "empty file", "", "[S]\r\nk=v\r\n" },
        { "key replaced in place, keeping an LF", "[S]\nk=old\nj=1\n", "[S]\nk=v\nj=1\n" },
        { "key on a last line without line end", "[S]\r\nk=old", "[S]\r\nk=v" },
        { "key on a last line ending in a lone CR", "[S]\r\nk=old\r", "[S]\r\nk=v\r" },
        { "key added after the section's last line that is not blank", "[S]\r\na=1\r\n\r\n \t\r\n[T]\r\n",
            "[S]\r\na=1\r\nk=v\r\n\r\n \t\r\n[T]\r\n" },
        { "key added to an empty section", "[S]\n\n[T]\n", "[S]\nk=v\r\n\n[T]\n" },
        { "section's last line gets a line end first", "[S]\r\na=1", "[S]\r\na=1\r\nk=v\r\n" },
        { "section added after a last line without line end", "[T]\r\na=1", "[T]\r\na=1\r\n[S]\r\nk=v\r\n" },
        { "a lone CR at the end becomes CR LF", "[T]\r", "[T]\r\n[S]\r\nk=v\r\n" },
        { "blank lines only", "\r\n \r\n", "\r\n \r\n[S]\r\nk=v\r\n" },
        { "only the first section of the name", "[S]\r\n[S]\r\nk=1\r\n", "[S]\r\nk=v\r\n[S]\r\nk=1\r\n" },
        { "only the first key of the name", "[S]\r\n\tK = 1 \r\nk=2\r\n", "[S]\r\nk=v\r\nk=2\r\n" },
        { "names without regard to case, blanks around them", " [ s ] x\r\n", " [ s ] x\r\nk=v\r\n" },
        { "a bracket without its pair is no header", "[S]\r\n[T\r\nk=1\r\n", "[S]\r\n[T\r\nk=v\r\n" },
        { "a key of another section stays", "[T]\r\nk=1\r\n[S]\r\n", "[T]\r\nk=1\r\n[S]\r\nk=v\r\n" },
        { "another key that holds the name", "[S]\r\n; k=1\r\nk2=1\r\n", "[S]\r\n; k=1\r\nk2=1\r\nk=v\r\n" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(c.before);
        ini.Write("S", "k", "v");
        EXPECT_EQ(ini.Bytes(), c.after);
    }
}

// A key written again takes the spelling of the last write, in the line it has.
TEST(IniFileTest, MissingFileGetsItsSectionsAdded)
{
    const IniFile missing;
    EXPECT_EQ(missing.Read("Setting", "kanji"), std::nullopt);
    EXPECT_EQ(Saved("", kEntries),
        "[File]\r\nini=/p.csv\r\n[Setting]\r\nKANJI=0\r\noutput=0\r\nshuffle=1\r\ncolor=0\r\nEXTRA=y\r\n"
        "[New]\r\nA=3\r\nB=2\r\n");
}

std::string Repeat(const std::string& unit, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Files on the rules' edges: long runs, blanks where the rules trim them, the cut at 2047 bytes,
// CRs that are or are not line ends, sections and keys that come twice.
std::vector<std::string> EdgeFiles()
{
    const std::string a5000(5000, 'a');
    const std::string blanks(5000, ' ');
    return {
        "",
        "\n",
        "\r",
        "\r\r\n\r",
        "[Setting]\r\nkanji=1\r\n",
        "[Setting]\r\nkanji=1",
        "[Setting]\r\nkanji=1\r",
        "[Setting]\r\nkanji=1\r\r\n[File]\rini=x\r\r",
        "[File]\r\nini=\"" + a5000 + "\"\r\n",
        "[File]\r\nini='" + a5000 + "\"\r\n",
        "[File]\r\nini=" + blanks + "\"" + a5000 + "\"" + blanks + "\r\n",
        "[Setting]\r\n" + blanks + "kanji" + std::string(5000, '\t') + "=" + blanks + "1" + blanks + "\r\n",
        "[" + blanks + "Setting" + blanks + "]" + a5000 + "\r\nkanji=1\r\n",
        "[Setting]\r\n[" + a5000 + "\r\nkanji=1\r\n[" + a5000 + "=" + a5000 + "\r\n",
        "[Setting]\r\n" + a5000 + "=1\r\nkanji=1\r\n",
        "[Setting]\r\nkanji=" + a5000 + " " + a5000 + "  \r\n",
        "[File]\r\nini=a" + Repeat(" \t", 1500) + "b\r\n[Other]\r\n k" + Repeat("\t ", 1500) + "k=1\r\nk=2\r\n",
        "[Setting]\r\nkanji=" + std::string(2047, 'a') + "\r\n[File]\r\nini=\"" + std::string(2047, 'b') + "\"\r\n",
        "[File]\r\nini=\"" + std::string(2048, 'b') + "\"\r\n[Other]\r\nk=" + std::string(2048, 'c') + "\r\n",
        "[File]\r\nini=" + Repeat("\x82\xA0", 1100) + "\r\n[Other]\r\nk=\"a" + Repeat("\x82\xA0", 1100) + "\"\r\n",
        "[Setting]\r\nkanji=\"\r\noutput=\"\"\r\nshuffle='\r\ncolor= ' \r\n",
        "[Setting]\r\n" + Repeat(" \r\n", 3000) + "x\r\n" + Repeat("\t\n", 3000),
        "[Setting]\r\n[x=1]\r\nkanji=1\r\n[File]\r\n [ini=1 ] \r\nini=2\r\n",
        "[a=b]\r\nk=1\r\n[Other]\r\n[a=b\r\n k = v \r\n[]\r\n=empty\r\n",
        "[setting]\r\nKANJI=0\r\n[Setting]\r\nkanji=1\r\n[new]\r\n\r\n[NEW]\r\na=9\r\n",
        std::string("[Setting]\r\nkan\0ji=1\r\ncolor=1\0\r\n", 30),
    };
}

const std::vector<std::string> kTokens = { "[Setting]", "[File]", "[setting]", "[Other]", "[New]", "[", "]", "kanji",
    "KANJI", "ini", "output", "shuffle", "color", "extra", "k", "a", "=", " ", "\t", "\"", "'", "1", "0", "0x1", "-2",
    "\x82\xA0", "\x82", "x", "[a", "b" };
const std::vector<std::string> kSections = { "Setting", "setting", "File", "FILE", "Other", "New", "new", "[a", "" };
const std::vector<std::string> kNames
    = { "kanji", "KANJI", "ini", "output", "shuffle", "color", "extra", "EXTRA", "k", "a", "A", "b", "B", "" };
const std::vector<std::string> kBlanks = { "", "", " ", "\t", " \t " };

const std::string& Pick(std::mt19937& random, const std::vector<std::string>& from)
{
    return from[random() % from.size()];
}

// Up to five tokens that mean something to the rules, now and then a long run of one.
std::string Tokens(std::mt19937& random)
{
    std::string tokens;
    for (int t = static_cast<int>(random() % 6); t > 0; --t) {
        const std::string& token = Pick(random, kTokens);
        tokens += random() % 50 == 0 ? Repeat(token, 1000 + random() % 3000) : token;
    }
    return tokens;
}

// Random lines, without line ends: headers and key lines of the names that are read and written,
// with blanks around the names, and lines of random tokens.
std::vector<std::string> RandomLines(std::mt19937& random)
{
    std::vector<std::string> lines(random() % 16);
    for (std::string& line : lines) {
        switch (random() % 4) {
        case 0:
            line = Pick(random, kBlanks) + "[" + Pick(random, kBlanks) + Pick(random, kSections) + Pick(random, kBlanks)
                + "]" + (random() % 4 == 0 ? Tokens(random) : "");
            break;
        case 1:
        case 2:
            line = Pick(random, kBlanks) + Pick(random, kNames) + Pick(random, kBlanks) + "=" + Tokens(random);
            break;
        default:
            line = Tokens(random);
        }
    }
    return lines;
}

// Random files: random lines with every kind of line end, and CRs and LFs inside them.
std::vector<std::string> RandomFiles(int count)
{
    const char* const ends[] = { "\r\n", "\n", "\r", "\r\r\n", "" };
    std::mt19937 random(20240309);
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) {
        std::string file;
        for (const std::string& line : RandomLines(random))
            file += line + ends[random() % std::size(ends)];
        files.push_back(file);
    }
    return files;
}

void ExpectSaveKeepsAndReadsBack(const std::string& file)
{
    const std::string saved = Saved(file, kEntries);
    ASSERT_EQ(WhyNotKept(file, saved, kEntries), "");
    const IniFile ini(saved);
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        const IniEntry& entry = kEntries[i];
        bool writtenAgain = false;
        for (std::size_t later = i + 1; later < kEntries.size(); ++later)
            writtenAgain = writtenAgain
                || (SameNameAnyCase(kEntries[later].section, entry.section)
                    && SameNameAnyCase(kEntries[later].key, entry.key));
        if (!writtenAgain) {
            ASSERT_EQ(ini.Read(entry.section, entry.key), entry.value) << entry.section << "/" << entry.key;
        }
    }
    ASSERT_EQ(Saved(saved, kEntries), saved) << "a second save changes nothing";
}

TEST(IniFileTest, EdgeFilesKeepTheirLinesAndReadBack)
{
    const auto files = EdgeFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("edge file " + std::to_string(i));
        ExpectSaveKeepsAndReadsBack(files[i]);
        ASSERT_EQ(WhyLaterSectionsCount(files[i], kKeys), "");
    }
}

TEST(IniFileTest, RandomFilesKeepTheirLinesAndReadBack)
{
    const auto files = RandomFiles(1500);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("random file " + std::to_string(i) + ": " + files[i].substr(0, 200));
        ExpectSaveKeepsAndReadsBack(files[i]);
        ASSERT_EQ(WhyLaterSectionsCount(files[i], kKeys), "");
        if (HasFatalFailure())
            return;
    }
}

// The same lines read the same whatever their line ends, and with or without one on the last line.
TEST(IniFileTest, LineEndsChangeNothingThatIsRead)
{
    std::mt19937 random(7);
    for (int n = 0; n < 1500; ++n) {
        const auto lines = RandomLines(random);
        const char* const middleEnds[] = { "\n", "\r\n" };
        const char* const lastEnds[] = { "", "\r", "\n", "\r\n" };
        std::string crLf;
        std::string mixed;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            crLf += lines[i] + "\r\n";
            mixed += lines[i] + (i + 1 < lines.size() ? middleEnds[random() % 2] : lastEnds[random() % 4]);
        }
        SCOPED_TRACE(crLf.substr(0, 200));
        const IniFile a(crLf);
        const IniFile b(mixed);
        for (const IniEntry& key : kKeys)
            ASSERT_EQ(b.Read(key.section, key.key), a.Read(key.section, key.key)) << key.section << "/" << key.key;
    }
}

} // namespace
