/*
 * Keeps the lock as a state that catches up with the clock when it is asked for, with no timer or
 * thread of its own. GetState runs Advance first, and the queries, TryUnlock, Lock and Reread go
 * through it, so they act on a state whose wait or idle time has already been ended. m_waitFrom
 * counts only while waiting, m_lastInput only while unlocked.
 */
#include "settings/TeacherLock.h"

#include "engine/base/Platform.h"
#include "settings/TeacherPassword.h"

namespace {

TeacherLock::State FirstState(StoredPassword::Kind kind)
{
    switch (kind) {
    case StoredPassword::Kind::None:
        return TeacherLock::State::NoPassword;
    case StoredPassword::Kind::Hash:
        return TeacherLock::State::Locked;
    case StoredPassword::Kind::Damaged:
        break;
    }
    return TeacherLock::State::Damaged;
}

} // namespace

TeacherLock::TeacherLock(StoredPassword stored)
    : m_stored(std::move(stored))
    , m_state(FirstState(m_stored.kind))
    , m_lastInput(System().MonotonicMs())
{
}

void TeacherLock::Advance()
{
    if (m_state == State::Waiting && MsSince(m_waitFrom) >= kWaitMs) {
        m_state = State::Locked;
        // Without this the next wrong password would be the sixth and start another wait at once.
        m_wrong = 0;
    }
    if (m_state == State::Unlocked && MsSince(m_lastInput) >= kIdleMs)
        m_state = State::Locked;
}

TeacherLock::State TeacherLock::GetState()
{
    Advance();
    return m_state;
}

bool TeacherLock::IsLocked()
{
    const State state = GetState();
    return state != State::NoPassword && state != State::Unlocked;
}

TeacherLock::Attempt TeacherLock::TryUnlock(const std::string& password)
{
    switch (GetState()) {
    case State::NoPassword:
        return Attempt::NoPassword;
    case State::Damaged:
        return Attempt::Damaged;
    case State::Waiting:
        return Attempt::MustWait;
    // An open lock checks the password too: wrong ones count, and the fifth in a row closes it.
    case State::Unlocked:
    case State::Locked:
        break;
    }
    if (PasswordMatches(m_stored.hash, password)) {
        m_state = State::Unlocked;
        m_wrong = 0;
        m_lastInput = System().MonotonicMs();
        return Attempt::Unlocked;
    }
    // The fifth wrong password still returns Wrong; the sixth, within 30 seconds, gets MustWait
    // unchecked.
    if (++m_wrong >= kWrongBeforeWait) {
        m_state = State::Waiting;
        m_waitFrom = System().MonotonicMs();
    }
    return Attempt::Wrong;
}

std::int32_t TeacherLock::WaitLeftMs() { return GetState() == State::Waiting ? kWaitMs - MsSince(m_waitFrom) : 0; }

void TeacherLock::Lock()
{
    // Only from Unlocked: a wait is not cut short, and NoPassword does not become a lock without a
    // password.
    if (GetState() == State::Unlocked)
        m_state = State::Locked;
}

void TeacherLock::Input() { m_lastInput = System().MonotonicMs(); }

std::int32_t TeacherLock::MsUntilChange()
{
    switch (GetState()) {
    case State::Waiting:
        return kWaitMs - MsSince(m_waitFrom);
    case State::Unlocked:
        return kIdleMs - MsSince(m_lastInput);
    case State::NoPassword:
    case State::Locked:
    case State::Damaged:
        break;
    }
    return -1;
}

void TeacherLock::UsePassword(StoredPassword stored)
{
    m_stored = std::move(stored);
    m_wrong = 0;
    m_lastInput = System().MonotonicMs();
    // Unlike FirstState, a hash gives Unlocked here.
    m_state = m_stored.kind == StoredPassword::Kind::None ? State::NoPassword
        : m_stored.kind == StoredPassword::Kind::Hash     ? State::Unlocked
                                                          : State::Damaged;
}

void TeacherLock::Reread(StoredPassword stored)
{
    const State state = GetState();
    // Taken before m_stored is replaced. A hash that follows no password or a damaged line must
    // lock, since the old state would not ask for it.
    const bool wasOpenable = m_stored.kind == StoredPassword::Kind::Hash;
    m_stored = std::move(stored);
    if (m_stored.kind != StoredPassword::Kind::Hash)
        m_state = FirstState(m_stored.kind);
    else if (!wasOpenable)
        m_state = State::Locked;
    else
        m_state = state;
}
