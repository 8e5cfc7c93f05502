/*
 * Asks for the teacher's password until the lock opens or the user cancels. The lock, owned by the
 * caller, holds the tries and the wait, so they outlast a box that is closed and opened again; the
 * box only shows its state. OkClick passes a try to the lock, and ShowState then sets the message,
 * the controls and the timer from what the lock says.
 */
#include "ui/desk/TeacherPasswordBox.h"

#include "settings/Settings.h"
#include "settings/TeacherLock.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Rounds up, so the countdown does not say 0 while time is left: 1 ms and 1000 ms give 1, 1001 ms
// gives 2.
int SecondsLeft(std::int32_t ms) { return (ms + 999) / 1000; }

} // namespace

// Qt stacks override cursors, so each one set here needs the one restore in the destructor, which
// also runs if the hashing throws.
HashingCursor::HashingCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

HashingCursor::~HashingCursor() { QApplication::restoreOverrideCursor(); }

QString RemovePasswordLineText()
{
    return QStringLiteral("パスワードを外すには、設定ファイル %1 を開き、[%2] の「%3=」で始まる行を消してから、"
                          "この画面をもう一度開いてください。")
        .arg(FromStd(SettingsPath()), QString::fromLatin1(kTeacherSection), QString::fromLatin1(kPasswordHashKey));
}

TeacherPasswordBox::TeacherPasswordBox(TeacherLock& lock, QWidget* owner)
    : QDialog(owner)
    , m_lock(lock)
{
    setObjectName("TeacherPasswordBox");
    setWindowTitle(QStringLiteral("先生のパスワード"));
    setFont(ProgramFont(12));
    MakeModalAboveAll(this);

    PasswordPrompt = new QLabel(QStringLiteral("先生用の画面を開くパスワードを入れてください。"), this);
    PasswordPrompt->setObjectName("PasswordPrompt");
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName("PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordPrompt->setBuddy(PasswordEdit);
    PasswordMessage = new QLabel(this);
    PasswordMessage->setObjectName("PasswordMessage");
    PasswordMessage->setWordWrap(true);
    PasswordMessage->setTextInteractionFlags(Qt::TextSelectableByMouse); // the path can be copied
    OkButton = new QPushButton(QStringLiteral("開く"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelButton->setObjectName("CancelButton");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PasswordPrompt);
    layout->addWidget(PasswordEdit);
    layout->addWidget(PasswordMessage);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, [this] { ShowState(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { OkClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The settings file may have changed since the lock last read it, so it is read again before
    // the first state is shown. AskTeacherPassword relies on this when it tests the lock a second
    // time.
    m_lock.Reread(ReadTeacherPassword());
    ShowState();
}

void TeacherPasswordBox::OkClick()
{
    TeacherLock::Attempt attempt;
    {
        // The scope ends the wait cursor before the answer is shown or the box closes.
        const HashingCursor cursor;
        attempt = m_lock.TryUnlock(ToStd(PasswordEdit->text()));
    }
    PasswordEdit->clear();
    switch (attempt) {
    case TeacherLock::Attempt::Unlocked:
    case TeacherLock::Attempt::NoPassword:
        accept();
        return;
    case TeacherLock::Attempt::Wrong:
        ShowState(QStringLiteral("パスワードが違います。"));
        return;
    // The lock's own state explains these two, so ShowState needs no text about the try.
    case TeacherLock::Attempt::MustWait:
    case TeacherLock::Attempt::Damaged:
        break;
    }
    ShowState();
}

// `afterTry` is shown only while the lock is still Locked. If the wrong try has started a wait,
// the countdown takes its place.
void TeacherPasswordBox::ShowState(const QString& afterTry)
{
    QString message;
    bool takesInput = true;
    switch (m_lock.GetState()) {
    case TeacherLock::State::Waiting:
        message = QStringLiteral("%1 回続けて違いました。あと %2 秒待ってから入れてください。")
                      .arg(TeacherLock::kWrongBeforeWait)
                      .arg(SecondsLeft(m_lock.WaitLeftMs()));
        takesInput = false;
        break;
    case TeacherLock::State::Damaged:
        message = QStringLiteral("設定ファイルのパスワードの行が壊れているので、どのパスワードでも開きません。")
            + RemovePasswordLineText();
        takesInput = false;
        break;
    case TeacherLock::State::Locked:
        if (!afterTry.isEmpty()) {
            message = afterTry
                + QStringLiteral("あと %1 回違うと %2 秒待ちます。")
                      .arg(TeacherLock::kWrongBeforeWait - m_lock.WrongTries())
                      .arg(TeacherLock::kWaitMs / 1000);
        }
        break;
    case TeacherLock::State::NoPassword:
    case TeacherLock::State::Unlocked:
        break;
    }
    PasswordMessage->setText(message);
    PasswordMessage->setVisible(!message.isEmpty());
    const bool wasTaking = PasswordEdit->isEnabled();
    PasswordEdit->setEnabled(takesInput);
    OkButton->setEnabled(takesInput);
    // Focus returns to the field only when it has just been enabled again, as at the end of a
    // wait.
    if (takesInput && !wasTaking)
        PasswordEdit->setFocus();
    if (!takesInput)
        CancelButton->setFocus();
    // The timer runs only during a wait. The first tick that finds the wait over enables the field
    // and stops it.
    if (m_lock.GetState() == TeacherLock::State::Waiting)
        m_tick->start();
    else
        m_tick->stop();
    adjustSize();
}

bool AskTeacherPassword(QWidget* owner, TeacherLock& lock)
{
    if (!lock.IsLocked())
        return true;
    TeacherPasswordBox box(lock, owner);
    if (!lock.IsLocked()) // the box read the settings file again: the line is gone
        return true;
    box.exec();
    if (owner != nullptr && owner->window()->isVisible())
        owner->window()->activateWindow();
    // The lock decides, not the dialog's result: after a cancel it is still locked, and the answer
    // is false.
    return !lock.IsLocked();
}
