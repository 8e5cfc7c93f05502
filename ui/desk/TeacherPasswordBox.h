#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TeacherLock;

// The box that asks for the teacher's password to open the lock: modal above every window of the
// program, above the window that opens it. It says how many wrong tries are left before a wait, how
// long the wait still is (no password is taken then), and, when the settings file's line is
// damaged, that no password opens it and how to remove the line.
class TeacherPasswordBox : public QDialog {
    Q_OBJECT
public:
    TeacherPasswordBox(TeacherLock& lock, QWidget* owner);

    QLabel* PasswordPrompt;
    QLineEdit* PasswordEdit;
    QLabel* PasswordMessage; // why the last try did not open the lock, the wait, the damaged line
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void OkClick();
    // The words and which controls take input, for the lock's state now.
    void ShowState(const QString& afterTry = {});

    TeacherLock& m_lock;
    QTimer* m_tick; // counts the wait down
};

// Opens the lock with the teacher's password: runs the box modally (not at all when the lock is
// open or there is no password). True when the lock is open afterwards.
bool AskTeacherPassword(QWidget* owner, TeacherLock& lock);

// The wait cursor for its lifetime: hashing a password is slow on purpose, a fraction of a second.
class HashingCursor {
public:
    HashingCursor();
    ~HashingCursor();
    HashingCursor(const HashingCursor&) = delete;
    HashingCursor& operator=(const HashingCursor&) = delete;
};

// The words that tell an adult how to remove the password's line from the settings file.
QString RemovePasswordLineText();
