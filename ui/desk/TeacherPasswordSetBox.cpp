/*
 * Sets, changes or removes the teacher's password. SetTeacherPassword first has the lock opened,
 * then runs the box and reports whether it was accepted. OkClick and RemoveClick both end in Save,
 * which writes the settings file and only then gives the same value to the lock. They accept the
 * box only when that worked, so a failed write leaves it open with the reason shown.
 */
#include "ui/desk/TeacherPasswordSetBox.h"

#include "settings/Settings.h"
#include "settings/TeacherLock.h"
#include "settings/TeacherPassword.h"
#include "ui/desk/TeacherPasswordBox.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TeacherPasswordSetBox::TeacherPasswordSetBox(TeacherLock& lock, QWidget* owner)
    : QDialog(owner)
    , m_lock(lock)
{
    setObjectName("TeacherPasswordSetBox");
    setWindowTitle(QStringLiteral("先生のパスワードの設定"));
    setFont(ProgramFont(12));
    MakeModalAboveAll(this);

    // The shortest length comes from kShortestPassword, but the ten minutes are written out in the
    // words, so a change of that delay has to be made here too.
    PasswordRules = new QLabel(
        QStringLiteral("パスワードがあると、数遊帳は鍵をかけて起動し、10 分さわらないと鍵をかけ直します。"
                       "鍵がかかっている間、先生用の画面はパスワードなしでは開きません。\n"
                       "%1 文字以上で、同じものを二回入れてください。設定ファイルにはパスワードそのものではなく、"
                       "その暗号（ハッシュ）だけを書きます。\n"
                       "これはキーボードの前の子どものための鍵です。設定ファイルを開ける大人からは守れません。")
            .arg(kShortestPassword),
        this);
    PasswordRules->setObjectName("PasswordRules");
    PasswordRules->setWordWrap(true);
    auto* newLabel = new QLabel(QStringLiteral("新しいパスワード(&N)："), this);
    NewPasswordEdit = new QLineEdit(this);
    NewPasswordEdit->setObjectName("NewPasswordEdit");
    NewPasswordEdit->setEchoMode(QLineEdit::Password);
    newLabel->setBuddy(NewPasswordEdit);
    auto* againLabel = new QLabel(QStringLiteral("もう一度(&A)："), this);
    AgainPasswordEdit = new QLineEdit(this);
    AgainPasswordEdit->setObjectName("AgainPasswordEdit");
    AgainPasswordEdit->setEchoMode(QLineEdit::Password);
    againLabel->setBuddy(AgainPasswordEdit);
    PasswordMessage = new QLabel(this);
    PasswordMessage->setObjectName("PasswordMessage");
    PasswordMessage->setWordWrap(true);
    PasswordMessage->hide();
    OkButton = new QPushButton(QStringLiteral("設定する"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    RemoveButton = new QPushButton(QStringLiteral("パスワードをやめる"), this);
    RemoveButton->setObjectName("RemoveButton");
    // Read once, as the box is built: hidden while there is no password to remove.
    RemoveButton->setVisible(m_lock.GetState() != TeacherLock::State::NoPassword);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelButton->setObjectName("CancelButton");

    auto* fields = new QGridLayout;
    fields->addWidget(newLabel, 0, 0);
    fields->addWidget(NewPasswordEdit, 0, 1);
    fields->addWidget(againLabel, 1, 0);
    fields->addWidget(AgainPasswordEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RemoveButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PasswordRules);
    layout->addLayout(fields);
    layout->addWidget(PasswordMessage);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // Save handles only SettingsError; anything else a click throws goes out to Guarded.
    connect(OkButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { OkClick(); }); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { RemoveClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TeacherPasswordSetBox::Save(const std::string& hash)
{
    try {
        // The file comes first: when it cannot be written, the lock is not touched and goes on
        // with the password it had, as the message says.
        SaveTeacherPassword(hash);
    } catch (const SettingsError& e) {
        PasswordMessage->setText(FromStd(e.what()) + QStringLiteral("。パスワードは前のままです。"));
        PasswordMessage->show();
        return false;
    }
    // An empty hash, as RemoveClick passes it, becomes a default StoredPassword, not a Hash with
    // nothing in it.
    m_lock.UsePassword(hash.empty() ? StoredPassword {} : StoredPassword { StoredPassword::Kind::Hash, hash });
    return true;
}

void TeacherPasswordSetBox::OkClick()
{
    const std::string password = ToStd(NewPasswordEdit->text());
    if (const auto problem = NewPasswordProblem(password, ToStd(AgainPasswordEdit->text()))) {
        PasswordMessage->setText(FromStd(*problem) + QStringLiteral("。"));
        PasswordMessage->show();
        // The box stays open: the repeat is typed anew, and the selected first entry is replaced
        // by the next key.
        AgainPasswordEdit->clear();
        NewPasswordEdit->selectAll();
        NewPasswordEdit->setFocus();
        return;
    }
    std::string hash;
    {
        // The inner block ends the wait cursor before Save runs.
        const HashingCursor cursor;
        hash = HashPassword(password);
    }
    // Cleared before saving, so after a failed write both entries have to be typed again.
    NewPasswordEdit->clear();
    AgainPasswordEdit->clear();
    if (Save(hash))
        accept();
}

void TeacherPasswordSetBox::RemoveClick()
{
    if (Save({}))
        accept();
}

bool SetTeacherPassword(QWidget* owner, TeacherLock& lock)
{
    // Asks nothing when the lock is open or there is no password; if the lock stays shut, the box
    // is not even made.
    if (!AskTeacherPassword(owner, lock))
        return false;
    TeacherPasswordSetBox box(lock, owner);
    const bool changed = box.exec() == QDialog::Accepted;
    // The owner may be null, and a hidden window is not brought forward.
    if (owner != nullptr && owner->window()->isVisible())
        owner->window()->activateWindow();
    return changed;
}
