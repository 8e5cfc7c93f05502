#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TeacherLock;

// The box in which the teacher sets, changes or removes the password: the new one typed twice, at
// least four characters, its hash written to the settings file (never the password). Modal above
// every window of the program, above the window that opens it.
class TeacherPasswordSetBox : public QDialog {
    Q_OBJECT
public:
    TeacherPasswordSetBox(TeacherLock& lock, QWidget* owner);

    QLabel* PasswordRules;
    QLineEdit* NewPasswordEdit;
    QLineEdit* AgainPasswordEdit;
    QLabel* PasswordMessage; // why the password was not taken, or why it could not be saved
    QPushButton* OkButton;
    QPushButton* RemoveButton; // only while a password is set
    QPushButton* CancelButton;

private:
    void OkClick();
    void RemoveClick();
    // Writes the hash (empty: no password) and gives it to the lock; false, with the reason shown,
    // when the settings file cannot be written.
    bool Save(const std::string& hash);

    TeacherLock& m_lock;
};

// Sets, changes or removes the teacher's password. A locked program asks for the password first.
// True when the password was set, changed or removed.
bool SetTeacherPassword(QWidget* owner, TeacherLock& lock);
