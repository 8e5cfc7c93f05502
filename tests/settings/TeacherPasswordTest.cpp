// The teacher's password: the hash that stands for it, its line in the settings file, and the lock
// it opens, driven by the test's clock.
#include "settings/TeacherPassword.h"
#include "settings/TeacherLock.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Made by libsodium 1.0.18 (crypto_pwhash_str, interactive limits) from "せんせい2024": a line an
// earlier start of the program wrote must still open the lock.
const std::string kStoredHash
    = "$argon2id$v=19$m=65536,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow";
// In UTF-8 this is 16 bytes, four kana of three bytes and four digits. The case that appends a NUL
// therefore passes 17 as its length.
const std::string kStoredPassword = "せんせい2024";

TEST(TeacherPasswordTest, OnlyThePasswordTheHashWasMadeFromMatches)
{
    struct MatchCase {
        std::string password;
        bool matches;
    };
    // The last case differs only by a NUL after the right password. Its length is given explicitly
    // so that the NUL is part of the string, and the match must go by that length rather than stop
    // at the NUL.
    const MatchCase cases[] = {
        { kStoredPassword, true },
        { "せんせい2025", false },
        { "せんせい2024 ", false }, // a blank is a character of its own
        { "せんせい", false },
        { "せんせい２０２４", false }, // full-width digits are other characters
        { "", false },
        { std::string("せんせい2024\0", 17), false },
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(PasswordMatches(kStoredHash, c.password), c.matches) << c.password;

    // A new hash of the same password has its own salt, and matches that password alone.
    const std::string made = HashPassword("1234");
    const std::string again = HashPassword("1234");
    EXPECT_NE(made, again);
    // The prefix carries the cost that is paid again at each match: m counts KiB, so 65536 is 64
    // MiB, with two passes. It is the same prefix as in kStoredHash, so old and new hashes cost
    // the same.
    EXPECT_TRUE(made.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << made;
    EXPECT_TRUE(PasswordMatches(made, "1234"));
    EXPECT_TRUE(PasswordMatches(again, "1234"));
    EXPECT_FALSE(PasswordMatches(made, "12345"));
    EXPECT_FALSE(PasswordMatches(made, "1235"));
}

TEST(TeacherPasswordTest, OnlyAWholeArgon2idHashWithinBoundsIsAHash)
{
    struct HashCase {
        const char* name;
        std::string text;
        bool hash;
    };
    // A header that is accepted in kStoredHash. Cases built on it are wrong only in the salt or
    // the hash that follows, so a refusal cannot come from the parameters.
    const std::string params = "$argon2id$v=19$m=65536,t=2,p=1$";
    // The bounds matter because a hash states its own cost, and checking a password means paying
    // it: m=1048576 would take 1 GiB for a single try. The memory figure of 23 digits must be
    // refused as too large rather than wrap round to a small number that passes.
    const HashCase cases[] = {
        { "written by libsodium", kStoredHash, true },
        { "empty", "", false },
        { "the password itself", kStoredPassword, false },
        { "cut short", kStoredHash.substr(0, kStoredHash.size() - 10), false },
        { "no hash after the salt", params + "HrSnQBBpf8ojMnlQJTKAig$", false },
        { "a character the encoding has not",
            params + "HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBk*2PAVPvqHow", false },
        { "a blank inside", params + "HrSnQBBpf8ojMnlQ JTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow", false },
        { "Argon2i, not Argon2id",
            "$argon2i$v=19$m=8192,t=3,p=1$1xchPUPta48jFxJjaT4ZRQ$jJM4CmHftzUucuHPMSU45dmfOHu9syQXlYn0H+Z/Hs8", false },
        { "another version",
            "$argon2id$v=16$m=65536,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow",
            false },
        // libsodium's sensitive limits: 1 GiB for every try, more than the program ever asks.
        { "a gigabyte for every try",
            "$argon2id$v=19$m=1048576,t=4,p=1$1nUhn44xqOFW6eI8wHFt6w$rEAsRYf8Hlk3AJerA1KvnvMtatwmCZYei7D2AOd3L4E",
            false },
        { "passes beyond bound",
            "$argon2id$v=19$m=65536,t=9999,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow",
            false },
        { "no memory given",
            "$argon2id$v=19$t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow", false },
        { "memory past 64 bits",
            "$argon2id$v=19$m=99999999999999999999999,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$"
            "KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow",
            false },
        { "far too long", kStoredHash + std::string(200, 'A'), false },
    };
    for (const HashCase& c : cases) {
        EXPECT_EQ(IsPasswordHash(c.text), c.hash) << c.name;
        // A text that is no hash must answer false for the right password too, without an
        // exception, since the lock may be handed whatever the settings file holds.
        if (!c.hash) {
            EXPECT_FALSE(PasswordMatches(c.text, kStoredPassword)) << c.name;
        }
    }
}

TEST(TeacherPasswordTest, NewPasswordHasFourCharactersAndIsTypedTheSameTwice)
{
    struct NewCase {
        const char* password;
        const char* again;
        const char* problem; // nullptr: taken
    };
    constexpr const char* kShort = "パスワードは 4 文字以上にしてください";
    constexpr const char* kDiffer = "二つのパスワードが違います。同じものを二回入れてください";
    // Length is counted in characters, not bytes: three kana are nine bytes and still too short.
    // Blanks count as characters and are not trimmed, so "a b " is taken and "abcd " differs from
    // "abcd". Only the first entry is judged for length; an empty second one is reported as
    // different.
    constexpr NewCase cases[] = {
        { "abcd", "abcd", nullptr },
        { "せんせい", "せんせい", nullptr }, // four characters of three bytes each
        { "a b ", "a b ", nullptr },
        { "abc", "abc", kShort },
        { "せんせ", "せんせ", kShort }, // nine bytes, but three characters
        { "", "", kShort },
        { "abcd", "abce", kDiffer },
        { "abcd", "", kDiffer },
        { "abcd", "abcd ", kDiffer },
    };
    for (const NewCase& c : cases) {
        const auto problem = NewPasswordProblem(c.password, c.again);
        // A taken password has no message at all, so it is compared with nullopt. In the other
        // branch "(taken)" stands in for a missing message, so that a wrongly accepted password
        // shows up in the failure text.
        if (c.problem == nullptr)
            EXPECT_EQ(problem, std::nullopt) << c.password;
        else
            EXPECT_EQ(problem.value_or("(taken)"), c.problem) << c.password << " / " << c.again;
    }
}

// Settings without a [Teacher] section, which load as "/drill/a.csv|1100". The tests below put
// password lines before or after them and check that these bytes stay.
const std::string kOptions = "[File]\r\nini=/drill/a.csv\r\n[Setting]\r\nkanji=1\r\n[Class]\r\nfolder=/srv/1-2\r\n";

TEST_F(SettingsTest, PasswordLineIsReadAsNoneHashOrDamaged)
{
    using Kind = StoredPassword::Kind;
    struct ReadCase {
        const char* name;
        std::string bytes;
        Kind kind;
    };
    // An empty value means the same as no key, which is how a removed password is stored. Any
    // other text that is not a whole hash is Damaged rather than None, so spoiling the line does
    // not take the lock away. The last case shows that a good hash in a second [Teacher] section
    // does not make up for a bad one in the first.
    const ReadCase cases[] = {
        { "no file", "", Kind::None },
        { "no section", kOptions, Kind::None },
        { "no key", kOptions + "[Teacher]\r\nother=1\r\n", Kind::None },
        { "empty value", kOptions + "[Teacher]\r\npasswordHash=\r\n", Kind::None },
        { "a hash", kOptions + "[Teacher]\r\npasswordHash=" + kStoredHash + "\r\n", Kind::Hash },
        { "names without regard to case, blanks around", "[teacher]\r\n PASSWORDHASH = " + kStoredHash + " \r\n",
            Kind::Hash },
        { "a password typed into the file", kOptions + "[Teacher]\r\npasswordHash=" + kStoredPassword + "\r\n",
            Kind::Damaged },
        { "cut short", kOptions + "[Teacher]\r\npasswordHash=" + kStoredHash.substr(0, 40) + "\r\n", Kind::Damaged },
        { "the first section counts",
            "[Teacher]\r\npasswordHash=x\r\n[Teacher]\r\npasswordHash=" + kStoredHash + "\r\n", Kind::Damaged },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before wrote, so that empty bytes really mean no file and not an
        // empty or an old one.
        fs::remove(Ini());
        if (!c.bytes.empty())
            WriteBytes(Ini(), c.bytes);
        const StoredPassword stored = ReadTeacherPassword();
        EXPECT_EQ(stored.kind, c.kind);
        // The hash is filled in only for Kind::Hash. The text of a damaged line, which may be a
        // password typed in by hand, is not handed on.
        EXPECT_EQ(stored.hash, c.kind == Kind::Hash ? kStoredHash : "");
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadBytes(Ini()), c.bytes) << "reading never changes the file";
        }
    }
}

TEST_F(SettingsTest, PasswordSaveWritesTheHashAloneAndKeepsEveryOtherLine)
{
    const std::string password = "ひみつのあいことば";
    // Hashed once and shared by the cases: a second call would draw another salt, and the expected
    // bytes would no longer match.
    const std::string hash = HashPassword(password);
    struct WriteCase {
        const char* name;
        std::string before;
        std::string hash;
        std::string after;
    };
    // Replacing keeps the line where it is, with the LF it had, and leaves "note=x" after it.
    // Removing empties the value but keeps the section and the key.
    const WriteCase cases[] = {
        { "no file yet", "", hash, "[Teacher]\r\npasswordHash=" + hash + "\r\n" },
        { "section added at the end", kOptions, hash, kOptions + "[Teacher]\r\npasswordHash=" + hash + "\r\n" },
        { "a damaged line replaced in place, LF kept", "; mine\n[Teacher]\npasswordHash=garbage\nnote=x\n" + kOptions,
            hash, "; mine\n[Teacher]\npasswordHash=" + hash + "\nnote=x\n" + kOptions },
        { "removed: an empty value", kOptions + "[Teacher]\r\npasswordHash=" + kStoredHash + "\r\n", "",
            kOptions + "[Teacher]\r\npasswordHash=\r\n" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Ini());
        if (!c.before.empty())
            WriteBytes(Ini(), c.before);
        // An empty hash is the one text accepted that is not a hash; it takes the password away.
        SaveTeacherPassword(c.hash);
        const std::string bytes = ReadBytes(Ini());
        EXPECT_EQ(bytes, c.after);
        EXPECT_EQ(bytes.find(password), std::string::npos) << "the password never reaches the file";
        // Reads back through ReadTeacherPassword, so that what the save wrote is also what the
        // next start of the program understands.
        EXPECT_EQ(ReadTeacherPassword().kind, c.hash.empty() ? StoredPassword::Kind::None : StoredPassword::Kind::Hash);
        EXPECT_TRUE(c.hash.empty() || PasswordMatches(ReadTeacherPassword().hash, password));
        // Without a file before, the save leaves only a [Teacher] section, and every other setting
        // must still load as its default. The remaining cases all contain kOptions.
        EXPECT_EQ(Loaded(), c.before.empty() ? Defaults() : "/drill/a.csv|1100") << "the other settings stay";
    }
}

TEST_F(SettingsTest, PasswordSaveRefusesThePasswordAndWhatEveryOtherSaveRefuses)
{
    const std::string before = kOptions + "[Teacher]\r\npasswordHash=" + kStoredHash + "\r\n";
    WriteBytes(Ini(), before);
    // The second text starts with a valid hash but carries line breaks that would add a second
    // [Teacher] section; the hash check has to look at the whole text, not just its start. These
    // refusals are invalid_argument, a wrong call, and not the SettingsError of a failed write.
    for (const std::string& text :
        { std::string("1234"), kStoredHash + "\r\n[Teacher]\r\npasswordHash=", kStoredHash.substr(0, 50) }) {
        EXPECT_THROW(SaveTeacherPassword(text), std::invalid_argument) << text;
        EXPECT_EQ(ReadBytes(Ini()), before);
    }
    try {
        // The new file holds kOptions and a hash and is far longer than ten bytes, so it cannot be
        // written whole.
        const FileSizeLimit limit(10);
        SaveTeacherPassword(HashPassword("abcd"));
        // Records the failure without leaving the test, so the checks of the file below still run.
        ADD_FAILURE() << "a full disk took the file";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), Ini() + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(Ini()), before) << "the old password still opens the lock";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

// The lock, step by step: what is done, how long after the step before, and what follows.
enum class Do { Nothing, Right, Wrong, Lock, Input };
using State = TeacherLock::State;
using Attempt = TeacherLock::Attempt;
struct Step {
    const char* name;
    std::int32_t afterMs; // on the test's clock, since the step before
    Do action;
    State state; // after the step
    // Walk compares this only for Right and Wrong, so steps with another action can leave it out.
    Attempt attempt = Attempt::NoPassword; // what a try gave (only for Right and Wrong)
};

// Each step first moves the clock, then acts, then checks the state, so afterMs has already passed
// when the action happens. Clock, wrong tries and idle time carry over from step to step: changing
// one step's time moves all the steps after it.
void Walk(TestPlatform& platform, TeacherLock& lock, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        platform.monotonicMs += step.afterMs;
        switch (step.action) {
        case Do::Right:
            EXPECT_EQ(lock.TryUnlock(kStoredPassword), step.attempt);
            break;
        case Do::Wrong:
            EXPECT_EQ(lock.TryUnlock("まちがい"), step.attempt);
            break;
        case Do::Lock:
            lock.Lock();
            break;
        case Do::Input:
            lock.Input();
            break;
        case Do::Nothing:
            break;
        }
        EXPECT_EQ(lock.GetState(), step.state);
        // Locked, Waiting and Damaged all count as locked. A program without a password counts as
        // open, the same as one that has been unlocked.
        EXPECT_EQ(lock.IsLocked(), step.state != State::NoPassword && step.state != State::Unlocked);
    }
}

// Holds the clock that the locks read and a ready StoredPassword, so these tests need no settings
// file. scoped is declared after platform and is therefore destroyed before the object it refers
// to.
class TeacherLockTest : public ::testing::Test {
protected:
    TestPlatform platform;
    ScopedPlatform scoped { platform };
    const StoredPassword stored { StoredPassword::Kind::Hash, kStoredHash };
};

TEST_F(TeacherLockTest, StartsLockedAndOpensForTheRightPassword)
{
    // The steps run from -5000 to 0: the lock opens at -3000, is locked at -2000 and opens again
    // at -1000. A reading that is negative or zero must therefore work as a time like any other
    // and not as "not set".
    platform.monotonicMs = -5000; // the clock's reading wraps; only differences count
    TeacherLock lock(stored);
    Walk(platform, lock,
        {
            { "locked at the start", 0, Do::Nothing, State::Locked },
            { "a wrong password", 1000, Do::Wrong, State::Locked, Attempt::Wrong },
            { "the right one", 1000, Do::Right, State::Unlocked, Attempt::Unlocked },
            { "locked by the teacher", 1000, Do::Lock, State::Locked },
            { "opened again", 1000, Do::Right, State::Unlocked, Attempt::Unlocked },
            { "the right password again while open", 1000, Do::Right, State::Unlocked, Attempt::Unlocked },
        });
    // The last step came a second after the opening, yet the whole idle time is left: giving the
    // right password while open starts the idle time again.
    EXPECT_EQ(lock.MsUntilChange(), TeacherLock::kIdleMs);
}

TEST_F(TeacherLockTest, FiveWrongPasswordsInARowWaitThirtySeconds)
{
    TeacherLock lock(stored);
    // The fifth wrong try falls at 400 ms, and 1000 + 1000 + 27999 + 1 = 30000 ms later the wait
    // is over. The two tries made during the wait neither lengthen it nor count. Four more wrong
    // ones then stay Locked, which shows that counting began again from zero.
    Walk(platform, lock,
        {
            { "wrong 1", 0, Do::Wrong, State::Locked, Attempt::Wrong },
            { "wrong 2", 100, Do::Wrong, State::Locked, Attempt::Wrong },
            { "wrong 3", 100, Do::Wrong, State::Locked, Attempt::Wrong },
            { "wrong 4", 100, Do::Wrong, State::Locked, Attempt::Wrong },
            { "wrong 5 starts the wait", 100, Do::Wrong, State::Waiting, Attempt::Wrong },
            { "even the right one waits", 1000, Do::Right, State::Waiting, Attempt::MustWait },
            { "a wrong one waits and counts for nothing", 1000, Do::Wrong, State::Waiting, Attempt::MustWait },
            { "a moment before the end", 27999, Do::Nothing, State::Waiting },
            { "thirty seconds after the fifth", 1, Do::Nothing, State::Locked },
            { "four more wrong ones", 0, Do::Wrong, State::Locked, Attempt::Wrong },
            { "", 0, Do::Wrong, State::Locked, Attempt::Wrong },
            { "", 0, Do::Wrong, State::Locked, Attempt::Wrong },
            { "", 0, Do::Wrong, State::Locked, Attempt::Wrong },
            { "the right one after them", 0, Do::Right, State::Unlocked, Attempt::Unlocked },
        });
    // Opening the lock clears the four wrong tries made just before it.
    EXPECT_EQ(lock.WrongTries(), 0);
}

TEST_F(TeacherLockTest, WaitLeftCountsDownOnTheClock)
{
    TeacherLock lock(stored);
    // One try fewer than starts the wait: four are counted and nothing runs on the clock yet.
    for (int i = 0; i < TeacherLock::kWrongBeforeWait - 1; ++i)
        lock.TryUnlock("x");
    EXPECT_EQ(lock.WrongTries(), 4);
    EXPECT_EQ(lock.WaitLeftMs(), 0);
    // -1 means that no change will come by time alone; a 0 would say that one is due now.
    EXPECT_EQ(lock.MsUntilChange(), -1) << "locked, only a try changes it";
    lock.TryUnlock("x");
    EXPECT_EQ(lock.WaitLeftMs(), 30000);
    platform.monotonicMs += 12345;
    EXPECT_EQ(lock.WaitLeftMs(), 30000 - 12345);
    EXPECT_EQ(lock.MsUntilChange(), 30000 - 12345);
    // The clock is now 42345 ms past the fifth wrong try, well beyond the wait. What is left stops
    // at 0 and does not go negative.
    platform.monotonicMs += 30000;
    EXPECT_EQ(lock.WaitLeftMs(), 0);
    EXPECT_EQ(lock.WrongTries(), 0) << "after the wait five more tries";
}

TEST_F(TeacherLockTest, LocksItselfAfterTenMinutesWithoutInput)
{
    constexpr std::int32_t kMinute = 60 * 1000;
    TeacherLock lock(stored);
    // Counted from the opening, the key comes at 9 minutes, so the lock closes at 19 and not at
    // 10. It is opened again at 79 minutes, and the last step ends one millisecond before 89.
    Walk(platform, lock,
        {
            { "opened", 0, Do::Right, State::Unlocked, Attempt::Unlocked },
            { "nine minutes later", 9 * kMinute, Do::Nothing, State::Unlocked },
            { "a key pressed", 0, Do::Input, State::Unlocked },
            { "nine more minutes: ten since opening, nine since the key", 9 * kMinute, Do::Nothing, State::Unlocked },
            { "ten minutes after the key less a moment", kMinute - 1, Do::Nothing, State::Unlocked },
            { "ten minutes after the key", 1, Do::Nothing, State::Locked },
            { "input while locked opens nothing", 0, Do::Input, State::Locked },
            { "much later still locked", 60 * kMinute, Do::Nothing, State::Locked },
            { "opened again", 0, Do::Right, State::Unlocked, Attempt::Unlocked },
            { "the idle time starts at the opening, not at the last input", 10 * kMinute - 1, Do::Nothing,
                State::Unlocked },
        });
    // The last step stopped a millisecond short of ten minutes, and the time left must say exactly
    // that.
    EXPECT_EQ(lock.MsUntilChange(), 1);
}

TEST_F(TeacherLockTest, DamagedLineKeepsItLockedAndNoPasswordLocksNothing)
{
    TeacherLock damaged({ StoredPassword::Kind::Damaged, {} });
    // Six wrong tries are one more than would start a wait with a readable hash. With a damaged
    // line there is nothing to compare them with, so they are not counted and the state stays
    // Damaged even after a whole day.
    Walk(platform, damaged,
        {
            { "locked at the start", 0, Do::Nothing, State::Damaged },
            { "no password opens it", 0, Do::Right, State::Damaged, Attempt::Damaged },
            { "wrong ones never start a wait", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "", 0, Do::Wrong, State::Damaged, Attempt::Damaged },
            { "time changes nothing", 24 * 60 * 60 * 1000, Do::Nothing, State::Damaged },
        });
    EXPECT_EQ(damaged.MsUntilChange(), -1);

    // An empty StoredPassword means that no password is set. Such a lock cannot be closed, neither
    // by Lock() nor by hours without input.
    TeacherLock none({});
    Walk(platform, none,
        {
            { "open at the start", 0, Do::Nothing, State::NoPassword },
            { "the teacher's lock locks nothing", 0, Do::Lock, State::NoPassword },
            { "a try has nothing to open", 0, Do::Wrong, State::NoPassword, Attempt::NoPassword },
            { "hours without input", 5 * 60 * 60 * 1000, Do::Nothing, State::NoPassword },
        });
}

TEST_F(TeacherLockTest, NewPasswordLeavesTheTeacherInside)
{
    TeacherLock lock({});
    // Unlike the constructor and Reread, which start locked with the same hash, UsePassword opens
    // the lock.
    lock.UsePassword(stored);
    EXPECT_EQ(lock.GetState(), State::Unlocked) << "whoever set it is at the keyboard";
    // Idle time runs from the moment the password was set, so after exactly kIdleMs the lock
    // closes without any earlier TryUnlock.
    platform.monotonicMs += TeacherLock::kIdleMs;
    EXPECT_EQ(lock.GetState(), State::Locked);
    EXPECT_EQ(lock.TryUnlock(kStoredPassword), Attempt::Unlocked);
    // Taking the password away ends in NoPassword, not Unlocked, so no idle time can close it
    // later.
    lock.UsePassword({});
    EXPECT_EQ(lock.GetState(), State::NoPassword);
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(TeacherLockTest, RereadFollowsTheFileAndKeepsAWait)
{
    TeacherLock lock(stored);
    for (int i = 0; i < TeacherLock::kWrongBeforeWait; ++i)
        lock.TryUnlock("x");
    // If rereading the same hash started afresh, a reread would cut the wait short and give five
    // new tries.
    lock.Reread(stored);
    EXPECT_EQ(lock.GetState(), State::Waiting) << "reading the same line again ends no wait";
    lock.Reread({ StoredPassword::Kind::Damaged, {} });
    EXPECT_EQ(lock.GetState(), State::Damaged);
    // The clock has not moved since the fifth wrong try, yet the state is Locked and not Waiting:
    // the wait is kept only while the line stays the same, and the damaged line in between ended
    // it.
    lock.Reread(stored);
    EXPECT_EQ(lock.GetState(), State::Locked) << "a line put right opens nothing by itself";
    lock.Reread({});
    EXPECT_EQ(lock.GetState(), State::NoPassword) << "the line deleted: no lock, no restart";
    // A password that appears in the file closes the lock even where none was set before.
    // UsePassword with the same value would leave it open.
    lock.Reread(stored);
    EXPECT_EQ(lock.GetState(), State::Locked);
}

} // namespace
