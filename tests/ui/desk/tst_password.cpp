// The teacher's password boxes, offscreen, on the test's clock: the box that opens the lock (wrong
// tries, the wait, a damaged line and how to remove it) and the box that sets, changes and removes
// the password, whose hash alone reaches the settings file.
#include "settings/Settings.h"
#include "settings/TeacherLock.h"
#include "settings/TeacherPassword.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "ui/desk/TeacherPasswordBox.h"
#include "ui/desk/TeacherPasswordSetBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Made by libsodium from "せんせい2024".
const std::string kHash
    = "$argon2id$v=19$m=65536,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow";
// This has to be the plain text behind kHash. Tests write the hash to the settings and then unlock
// with this, so changing one without the other makes every unlock here fail.
const QString kPassword = QStringLiteral("せんせい2024");

// Typed keys where QTest has them (Latin-1), else put in as an input method would.
void Type(QLineEdit* edit, const QString& text)
{
    // Both ways below add at the cursor, so text left from an earlier try would stay in the field.
    edit->clear();
    // The two encodings give the same bytes only for plain ASCII: "abcd" is typed key by key,
    // while "ひみつ1" differs and is inserted whole.
    if (text.toLatin1() == text.toUtf8())
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

} // namespace

// The slots share no state: init() gives each test, and each data row, a new folder, a clock at
// zero and a new owner window. The boxes are locals of the tests, so they are destroyed before
// cleanup() deletes the owner that is their parent.
class tst_password : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_dir;
    // Lives as long as the test object, unlike the pointers around it, so whatever a test changes
    // here stays until init() sets it again.
    TestPlatform m_platform;
    std::unique_ptr<ScopedPlatform> m_scoped;
    std::unique_ptr<QWidget> m_owner;

    // The program folder is set to the same temporary folder, so this is the file that
    // ReadTeacherPassword() and the boxes work on.
    std::string Ini() const { return m_dir->File("pikuno.ini"); }
    void WriteIni(const std::string& bytes) { WriteBytes(Ini(), bytes); }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        m_platform.programFolder = m_dir->Path();
        // Needed because the wait test leaves the clock at 30000 ms.
        m_platform.monotonicMs = 0;
        m_scoped = std::make_unique<ScopedPlatform>(m_platform);
        m_owner = std::make_unique<QWidget>();
        m_owner->show();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(); the folder goes last because the platform's
        // program folder points to it.
        m_owner.reset();
        m_scoped.reset();
        m_dir.reset();
    }

    void boxOpensForTheRightPasswordOnly()
    {
        WriteIni("[Teacher]\r\npasswordHash=" + kHash + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        TeacherPasswordBox box(lock, m_owner.get());
        // Shown with show() and not run with exec(), so control comes back at once and the test
        // can press the buttons itself. The box is still modal.
        box.show();
        QCOMPARE(box.parentWidget(), m_owner.get());
        QVERIFY(box.isModal());
        QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box.PasswordEdit->echoMode(), QLineEdit::Password);
        QVERIFY(!box.PasswordMessage->isVisible());

        Type(box.PasswordEdit, QStringLiteral("せんせい"));
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
        QVERIFY(box.isVisible());
        // Five wrong tries in a row start the wait, so after the first one four are left.
        QCOMPARE(box.PasswordMessage->text(), QStringLiteral("パスワードが違います。あと 4 回違うと 30 秒待ちます。"));
        QCOMPARE(box.PasswordEdit->text(), QString()); // the wrong one is not left to be seen or tried again
        QVERIFY(lock.IsLocked());

        Type(box.PasswordEdit, kPassword);
        // Return in the field must do the same as the OK button, which the wrong try above used.
        QTest::keyClick(box.PasswordEdit, Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(lock.GetState(), TeacherLock::State::Unlocked);
    }

    void fiveWrongTriesWaitThirtySecondsOnTheClock()
    {
        WriteIni("[Teacher]\r\npasswordHash=" + kHash + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        TeacherPasswordBox box(lock, m_owner.get());
        box.show();
        // The fifth pass brings on the wait. The box stays open throughout, so the tries are
        // counted in one lock and one box.
        for (int i = 1; i <= 5; ++i) {
            Type(box.PasswordEdit, QStringLiteral("まちがい%1").arg(i));
            QTest::mouseClick(box.OkButton, Qt::LeftButton);
        }
        QCOMPARE(lock.GetState(), TeacherLock::State::Waiting);
        QCOMPARE(
            box.PasswordMessage->text(), QStringLiteral("5 回続けて違いました。あと 30 秒待ってから入れてください。"));
        QVERIFY(!box.PasswordEdit->isEnabled());
        QVERIFY(!box.OkButton->isEnabled());
        // Cancel stays usable, so that nobody is held in a modal box for the length of the wait.
        QVERIFY(box.CancelButton->isEnabled());

        // The count follows the platform's clock, read at each tick of the box.
        m_platform.monotonicMs += 12500;
        // 30000 - 12500 leaves 17500 ms, and 17.5 seconds is shown rounded up as 18. QTRY keeps
        // the event loop running until the box has ticked and rewritten its text; a plain compare
        // would still see 30.
        QTRY_COMPARE(
            box.PasswordMessage->text(), QStringLiteral("5 回続けて違いました。あと 18 秒待ってから入れてください。"));
        // 12500 + 17500 is exactly 30000 ms, so this also checks that the wait is over at the
        // thirtieth second and not one tick of the clock later.
        m_platform.monotonicMs += 17500;
        QTRY_VERIFY(box.PasswordEdit->isEnabled());
        QVERIFY(box.OkButton->isEnabled());
        QVERIFY(!box.PasswordMessage->isVisible());
        Type(box.PasswordEdit, kPassword);
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
        QCOMPARE(lock.GetState(), TeacherLock::State::Unlocked);
    }

    void damagedLineSaysHowToRemoveIt()
    {
        // The first 30 characters of the hash end just after "p=1", so the line keeps its
        // parameters but has lost the salt and the hash itself.
        WriteIni("[Setting]\r\nkanji=1\r\n[Teacher]\r\npasswordHash=" + kHash.substr(0, 30) + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        QCOMPARE(lock.GetState(), TeacherLock::State::Damaged);
        TeacherPasswordBox box(lock, m_owner.get());
        box.show();
        const QString text = box.PasswordMessage->text();
        QVERIFY2(text.startsWith(
                     QStringLiteral("設定ファイルのパスワードの行が壊れているので、どのパスワードでも開きません。")),
            qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(Ini())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[Teacher] の「passwordHash=」で始まる行を消して")), qPrintable(text));
        QVERIFY(!box.PasswordEdit->isEnabled());
        QVERIFY(!box.OkButton->isEnabled());

        // With the line gone, the box opens nothing more: there is no lock.
        WriteIni("[Setting]\r\nkanji=1\r\n");
        // The lock was made from the damaged line and still says so. The call has to look at the
        // file again to find the password gone, and must return true without running a box, since
        // nothing here would close one.
        QVERIFY(AskTeacherPassword(m_owner.get(), lock));
        QCOMPARE(lock.GetState(), TeacherLock::State::NoPassword);
    }

    void askRunsModallyAboveItsOwner()
    {
        WriteIni("[Teacher]\r\npasswordHash=" + kHash + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        QWidget* seen = nullptr;
        QWidget* seenParent = nullptr;
        QString seenName;
        // Set before the call below, which does not return while its box is open. The timer goes
        // off in the box's own event loop, fills the locals captured by reference and answers the
        // box. What is needed from the box is copied out while it is open.
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget();
            if (seen == nullptr)
                return;
            seenName = seen->objectName();
            seenParent = seen->parentWidget();
            auto* edit = seen->findChild<QLineEdit*>("PasswordEdit");
            edit->setText(kPassword);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(AskTeacherPassword(m_owner.get(), lock));
        QCOMPARE(seenName, QStringLiteral("TeacherPasswordBox"));
        QCOMPARE(seenParent, m_owner.get());

        // Open already: nothing is asked.
        QTimer::singleShot(0, [&] { seen = QApplication::activeModalWidget(); });
        // Set to something other than null first, so that the null compared at the end proves that
        // the timer ran and found no modal box. The timer cannot go off before the event loop
        // runs, so setting this after starting it is in time.
        seen = m_owner.get();
        QVERIFY(AskTeacherPassword(m_owner.get(), lock));
        // Runs the timer's function if the call ran no event loop, and does so while the local it
        // writes to still exists.
        QCoreApplication::processEvents();
        QCOMPARE(seen, nullptr);
    }

    void setBoxTakesFourCharactersTypedTwice_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message"); // empty: taken
        // One character under the limit and typed the same twice, so only the length can be the
        // reason for refusing it.
        QTest::newRow("three") << "abc"
                               << "abc"
                               << "パスワードは 4 文字以上にしてください。";
        QTest::newRow("differ") << "abcd"
                                << "abdc"
                                << "二つのパスワードが違います。同じものを二回入れてください。";
        QTest::newRow("again empty") << "abcd"
                                     << ""
                                     << "二つのパスワードが違います。同じものを二回入れてください。";
        // Exactly four characters, the shortest password taken, though it is ten bytes in UTF-8.
        // This is the one row that reaches the checks after the early return.
        QTest::newRow("four kana") << "ひみつ1"
                                   << "ひみつ1"
                                   << "";
    }
    void setBoxTakesFourCharactersTypedTwice()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        // A comment line and another section, to show that saving a password adds its own section
        // at the end and leaves the rest byte for byte.
        const std::string before = "; kept\r\n[Setting]\r\nkanji=1\r\n";
        WriteIni(before);
        TeacherLock lock(ReadTeacherPassword());
        TeacherPasswordSetBox box(lock, m_owner.get());
        box.show();
        QVERIFY(box.isModal());
        QVERIFY2(!box.RemoveButton->isVisible(), "no password to remove yet");
        QCOMPARE(box.NewPasswordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(box.AgainPasswordEdit->echoMode(), QLineEdit::Password);
        Type(box.NewPasswordEdit, password);
        Type(box.AgainPasswordEdit, again);
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
        const std::string bytes = ReadBytes(Ini());
        // A refused password must change nothing: the box stays open with the reason, and both the
        // file and the lock are as before.
        if (!message.isEmpty()) {
            QVERIFY(box.isVisible());
            QCOMPARE(box.PasswordMessage->text(), message);
            QCOMPARE(bytes, before);
            QCOMPARE(lock.GetState(), TeacherLock::State::NoPassword);
            return;
        }
        QVERIFY(!box.isVisible());
        // Only the start of the hash can be compared, because a new salt makes the rest different
        // each time. PasswordMatches() below checks the whole.
        QVERIFY(bytes.starts_with(before + "[Teacher]\r\npasswordHash=$argon2id$"));
        QVERIFY2(bytes.find(password.toStdString()) == std::string::npos, bytes.c_str());
        QVERIFY(PasswordMatches(ReadTeacherPassword().hash, password.toStdString()));
        QCOMPARE(lock.GetState(), TeacherLock::State::Unlocked); // the teacher who set it is inside
        QCOMPARE(box.NewPasswordEdit->text(), QString());
    }

    void setBoxChangesAndRemovesThePassword()
    {
        WriteIni("[Teacher]\r\npasswordHash=" + kHash + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        // Unlocked directly through the lock, without the password box, because this test is about
        // the box that sets the password.
        QVERIFY(lock.TryUnlock(kPassword.toStdString()) == TeacherLock::Attempt::Unlocked);
        {
            TeacherPasswordSetBox box(lock, m_owner.get());
            box.show();
            QVERIFY(box.RemoveButton->isVisible());
            Type(box.NewPasswordEdit, QStringLiteral("あたらしい"));
            Type(box.AgainPasswordEdit, QStringLiteral("あたらしい"));
            QTest::mouseClick(box.OkButton, Qt::LeftButton);
            QVERIFY(!box.isVisible());
        }
        const StoredPassword changed = ReadTeacherPassword();
        QVERIFY(changed.hash != kHash);
        QVERIFY(PasswordMatches(changed.hash, "あたらしい"));
        QVERIFY(!PasswordMatches(changed.hash, kPassword.toStdString()));
        {
            // A second box, made after the change, removes the new password with one click and
            // nothing typed.
            TeacherPasswordSetBox box(lock, m_owner.get());
            box.show();
            QTest::mouseClick(box.RemoveButton, Qt::LeftButton);
            QVERIFY(!box.isVisible());
        }
        // Removing empties the value but keeps the section and the key, so the line is still in
        // the file.
        QCOMPARE(ReadBytes(Ini()), std::string("[Teacher]\r\npasswordHash=\r\n"));
        QCOMPARE(lock.GetState(), TeacherLock::State::NoPassword);
    }

    void setBoxSaysWhyTheFileWasNotWritten()
    {
        // This folder is never created, so the write fails. The path ends in a slash because the
        // file name is put straight after it, as the expected message shows. init() points the
        // platform back to a real folder for the next test.
        m_platform.programFolder = m_dir->File("missing/");
        TeacherLock lock(StoredPassword {});
        TeacherPasswordSetBox box(lock, m_owner.get());
        box.show();
        Type(box.NewPasswordEdit, QStringLiteral("abcd"));
        Type(box.AgainPasswordEdit, QStringLiteral("abcd"));
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
        QVERIFY(box.isVisible());
        QCOMPARE(box.PasswordMessage->text(),
            QString::fromStdString(m_dir->File("missing/pikuno.ini"))
                + QStringLiteral(" に書き込めません。パスワードは前のままです。"));
        // The lock must not take on a password that never reached the file.
        QCOMPARE(lock.GetState(), TeacherLock::State::NoPassword);
    }

    void lockedSetAsksForThePasswordFirst()
    {
        WriteIni("[Teacher]\r\npasswordHash=" + kHash + "\r\n");
        TeacherLock lock(ReadTeacherPassword());
        QStringList shown;
        // Goes off once, inside the first modal box, notes its name and cancels it. Nothing would
        // answer a second box, so the call can only return if cancelling ends it there, before the
        // box that sets a password is run.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            shown << (box != nullptr ? box->objectName() : QString());
            if (box != nullptr)
                QTest::mouseClick(box->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
        QVERIFY(!SetTeacherPassword(m_owner.get(), lock));
        QCOMPARE(shown, QStringList { "TeacherPasswordBox" });
        QCOMPARE(ReadTeacherPassword().hash, kHash);
    }
};

QTEST_MAIN(tst_password)
#include "tst_password.moc"
