#pragma once

#include "settings/Settings.h"

#include <cstdint>
#include <string>

// The teacher's lock: with a password set, the teacher's things wait behind it. It keeps children at
// the keyboard inside the drill; it is no protection from an adult, who can delete the password's
// line from the settings file. All time is the platform's monotonic clock, so tests move it by hand.
class TeacherLock {
public:
    // Unlocked, the program locks itself after this long without input.
    static constexpr std::int32_t kIdleMs = 10 * 60 * 1000;
    // After this many wrong passwords in a row the next try waits kWaitMs.
    static constexpr int kWrongBeforeWait = 5;
    static constexpr std::int32_t kWaitMs = 30 * 1000;

    enum class State {
        NoPassword, // nothing is locked: the program as without a password
        Locked,
        Unlocked,
        Waiting, // locked, and no password is taken until the wait is over
        Damaged, // locked for good: the stored line is no hash, so no password can open it
    };

    enum class Attempt {
        Unlocked,
        Wrong,
        MustWait, // not tried: the wait after wrong passwords is not over
        Damaged,
        NoPassword, // nothing to open
    };

    // Locked whenever a password is stored, a damaged one too: the program starts locked.
    explicit TeacherLock(StoredPassword stored);

    // The state now; the clock ends a wait and locks after kIdleMs without input.
    State GetState();
    bool IsLocked();

    // Checks the password (a fraction of a second: the hash is slow on purpose). The password is
    // not kept.
    Attempt TryUnlock(const std::string& password);
    // Wrong passwords in a row since the last wait or the last right one.
    int WrongTries() const { return m_wrong; }
    // Milliseconds until a password is taken again; 0 when not waiting.
    std::int32_t WaitLeftMs();

    // The teacher locks again; nothing happens without a password.
    void Lock();
    // A key, a click or a touch: unlocked, the idle time starts again.
    void Input();
    // Milliseconds until the state may change with time alone (a wait ends, or the idle lock); -1
    // when only a try or a call can change it. A window arms its timer with this.
    std::int32_t MsUntilChange();

    // A password set, changed or removed (StoredPassword::Kind::None) by the teacher, who is at the
    // keyboard: the lock stays open for them.
    void UsePassword(StoredPassword stored);

    // The settings file read again (the password box does, each time it opens): an adult who
    // deleted the line, or put another in, finds the lock as the file now says, without a restart.
    // A password still there keeps the lock as it is, a wait included.
    void Reread(StoredPassword stored);

    // The stored password's state, for the password box's words.
    StoredPassword::Kind Stored() const { return m_stored.kind; }

private:
    void Advance();

    StoredPassword m_stored;
    State m_state;
    int m_wrong = 0;
    std::int32_t m_waitFrom = 0; // when the wait began
    std::int32_t m_lastInput = 0;
};
