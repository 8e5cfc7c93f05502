// The streaming IniFile against the rules written the plain way (WholeLineIni), on files made to
// sit on its edges and on many random ones, cut into pieces of every small size: a line, a CR or a
// name that straddles two pieces must read and write exactly as when the file is held whole.
#include "settings/IniFile.h"
#include "tests/settings/WholeLineIni.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const std::vector<IniFile::Key> kKeys = { { "File", "ini" }, { "Setting", "kanji" }, { "Setting", "output" },
    { "setting", "SHUFFLE" }, { "SETTING", "color" }, { "Other", "k" }, { "[a", "b" }, { "", "" } };

// The five keys of a save, then keys that meet what earlier ones added: a key written twice, a
// key in a section only just added, another spelling of a section.
const std::vector<IniFile::Entry> kEntries
    = { { "File", "ini", "/p.csv" }, { "Setting", "kanji", "1" }, { "Setting", "output", "0" },
          { "Setting", "shuffle", "1" }, { "Setting", "color", "0" }, { "New", "a", "1" }, { "new", "B", "2" },
          { "NEW", "A", "3" }, { "setting", "KANJI", "0" }, { "Setting", "extra", "x" }, { "Setting", "EXTRA", "y" } };

std::string Repeat(const std::string& unit, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Files on the edges of the streaming reader: runs longer than what it holds, blanks where the
// rules trim them, the cut at 2047 bytes, CRs that are or are not line ends.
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
        std::string("[Setting]\r\nkan\0ji=1\r\ncolor=1\0\r\n", 30),
    };
}

// Random files of tokens that mean something to the rules, now and then a long run of one.
std::vector<std::string> RandomFiles(int count)
{
    const std::vector<std::string> tokens = { "[Setting]", "[File]", "[setting]", "[Other]", "[New]", "[", "]", "kanji",
        "KANJI", "ini", "output", "shuffle", "color", "extra", "k", "a", "=", " ", "\t", "\r", "\n", "\r\n", "\"", "'",
        "1", "0", "0x1", "-2", "\x82\xA0", "\x82", "x", "[a", "b" };
    std::mt19937 random(20240309);
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) {
        std::string file;
        const int length = static_cast<int>(random() % 40);
        for (int t = 0; t < length; ++t) {
            const std::string& token = tokens[random() % tokens.size()];
            file += random() % 50 == 0 ? Repeat(token, 1000 + random() % 3000) : token;
        }
        files.push_back(file);
    }
    return files;
}

std::string Described(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "missing"; }

void ExpectSameAsWholeLines(const std::string& file)
{
    WholeLineIni whole(file);
    std::vector<std::string> expectedReads;
    for (const IniFile::Key& key : kKeys)
        expectedReads.push_back(Described(whole.Read(key.section, key.key)));
    for (const IniFile::Entry& entry : kEntries)
        whole.Write(entry.section, entry.key, entry.value);
    const std::string expectedBytes = whole.Bytes();

    for (const std::size_t piece : { 1, 2, 3, 7, 64, 65536 }) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const IniFile ini(file, piece);
        const auto values = ini.Read(kKeys);
        for (std::size_t k = 0; k < kKeys.size(); ++k)
            ASSERT_EQ(Described(values[k]), expectedReads[k]) << kKeys[k].section << "/" << kKeys[k].key;
        std::string written;
        ini.Write(kEntries, [&](std::string_view bytes) { written += bytes; });
        ASSERT_EQ(written, expectedBytes);
    }
}

TEST(IniFileTest, EdgeFilesReadAndWriteAsWholeLines)
{
    const auto files = EdgeFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("edge file " + std::to_string(i));
        ExpectSameAsWholeLines(files[i]);
    }
}

TEST(IniFileTest, RandomFilesReadAndWriteAsWholeLines)
{
    const auto files = RandomFiles(1500);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("random file " + std::to_string(i) + ": " + files[i].substr(0, 200));
        ExpectSameAsWholeLines(files[i]);
        if (HasFatalFailure())
            return;
    }
}

// A key written again takes the spelling of the last write, in the line it has.
TEST(IniFileTest, MissingFileGetsItsSectionsAdded)
{
    const IniFile missing;
    EXPECT_EQ(missing.Read("Setting", "kanji"), std::nullopt);
    std::string written;
    missing.Write(kEntries, [&](std::string_view bytes) { written += bytes; });
    EXPECT_EQ(written,
        "[File]\r\nini=/p.csv\r\n[Setting]\r\nKANJI=0\r\noutput=0\r\nshuffle=1\r\ncolor=0\r\nEXTRA=y\r\n"
        "[New]\r\nA=3\r\nB=2\r\n");
}

} // namespace
