#pragma once

#include "settings/TeacherLock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QTimer;
class QWidget;
class TMainform;

// The teacher's lock at work in the program (the state machine is settings/TeacherLock.h). At every
// start it reads the password and locks when there is one; it hears every key, click and touch of the
// program, so that ten minutes without one lock it again; after every change it puts the state on
// the menu (TMainform::ApplyLock: the menu's table says which items are the teacher's).
//
// When it locks, every window that is not a child's own is hidden and every dialog over one of them
// closed, so that nothing a teacher left open stays for the next child; the hidden ones come back as
// they were once the teacher opens the lock again. Locked, the main window refuses to close (its
// close box, Alt+F4), but an application that quits closes: a session that ends (logging out,
// shutting down) reaches the program as the session manager's quit, for which Qt closes every window.
class TeacherLockGuard : public QObject {
public:
    // `childsWindow` tells a window that a child may keep open while the program is locked; boxes and
    // progress dialogs over such a window are the child's too.
    TeacherLockGuard(TMainform* main, std::function<bool(const QWidget*)> childsWindow);
    ~TeacherLockGuard() override;

    // The program starts: the password is read from the settings file, and the lock closes when there
    // is one (a damaged line too).
    void Start();
    // せんせい: the password box above `owner`.
    void AskToUnlock(QWidget* owner);
    // かぎをかける
    void LockAgain();
    // The teacher's password set, changed or removed, in a box above `owner` (the password asked
    // first when locked).
    void ChangePassword(QWidget* owner);

    TeacherLock::State State() { return m_lock.GetState(); }
    bool IsLocked() { return m_lock.IsLocked(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the state now on the menu and the windows, and arms the timer for its next change.
    void Apply();
    bool IsChildsOwn(const QWidget* window) const;
    void PutAwayTeachersWindows();

    TMainform* m_main;
    std::function<bool(const QWidget*)> m_childsWindow;
    TeacherLock m_lock;
    QTimer* m_timer; // "LockTimer": the wait's end or the idle lock
    bool m_locked = false; // as last applied
    bool m_quitting = false;
    std::vector<QPointer<QWidget>> m_putAway; // hidden by the lock, shown again when it opens
};
