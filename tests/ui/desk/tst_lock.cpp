// The teacher's lock in the program, offscreen, on the test's clock: what a child reaches in each of
// the lock's states (every menu item, every window), the teacher's windows put away when it locks and
// back when it opens, the idle lock, the close box, the password set in the class settings and the
// menu, and a session's end.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "settings/TeacherLock.h"
#include "settings/TeacherPassword.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/About.h"
#include "ui/OpF.h"
#include "ui/app/TeacherLockGuard.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"
#include "ui/desk/TeacherPasswordBox.h"
#include "ui/desk/TeacherPasswordSetBox.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/pupil/NamePicker.h"
#include "ui/pupil/ProgressCell.h"
#include "ui/pupil/SizePresets.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Made by libsodium from "せんせい2024".
const std::string kHash
    = "$argon2id$v=19$m=65536,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow";
const QString kPassword = QStringLiteral("せんせい2024");

enum class Stage { NoPassword, Locked, Unlocked, LockedByTime, LockedByTeacher, Damaged };

// Whether a child reaches a menu item while the program is locked.
struct ItemReach {
    const char* name;
    bool child;
};
const ItemReach kItems[] = {
    { "N3", false },
    { "Pick1", true },
    { "Check1", false },
    { "Records1", false },
    { "Exit1", false },
    { "O1", false },
    { "Class1", false },
    { "Password1", false },
    { "L1", true },
    { "M1", true },
    { "S2", true },
    { "Help2", true },
    { "About1", true },
};

} // namespace

Q_DECLARE_METATYPE(Stage)

class tst_lock : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string ClassFolder() const { return m_dir->File("1-2"); }
    // A class of two and the password line as given (none when empty), set up before the start.
    void Prepare(const std::string& passwordLine)
    {
        fs::create_directory(ClassFolder());
        WriteClassList(ClassFolder(), { "たろう", "はなこ" });
        WriteFile("pikuno.ini",
            ClassSettings(ClassFolder()) + (passwordLine.empty() ? "" : "[Teacher]\r\n" + passwordLine + "\r\n"));
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        WriteFile("pikuno.chm", "ITSF");
    }
    static TNamePicker* ShownPicker()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* picker = qobject_cast<TNamePicker*>(w); picker != nullptr && picker->isVisible())
                return picker;
        }
        return nullptr;
    }
    // The program started and a name picked, as a child does first.
    void OpenAndPick(int pupil = 0)
    {
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[static_cast<std::size_t>(pupil)], Qt::LeftButton);
        QCOMPARE(ShownPicker(), nullptr);
    }
    static QAction* Item(const char* name) { return Mainform->findChild<QAction*>(name); }
    static QTimer* LockTimer() { return LockGuard()->findChild<QTimer*>("LockTimer"); }
    // Answers the first modal box of the type that runs from now on, once it runs.
    template <typename Box> void WhenRuns(std::function<void(Box*)> answer)
    {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, answer] {
            if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget()); box != nullptr && box->isVisible()) {
                poll->deleteLater();
                poll->stop();
                answer(box);
            }
        });
        poll->start(0);
    }
    // The password box answered with a password as soon as it runs.
    void AnswerPasswordBox(const QString& password)
    {
        WhenRuns<TeacherPasswordBox>([password](TeacherPasswordBox* box) {
            box->PasswordEdit->setText(password);
            QTest::mouseClick(box->OkButton, Qt::LeftButton);
        });
    }
    void Unlock()
    {
        AnswerPasswordBox(kPassword);
        Item("Unlock1")->trigger();
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Unlocked);
    }
    // The lock's timer goes off with the test's clock moved on.
    void TimePasses(std::int32_t ms)
    {
        m_platform->monotonicMs += ms;
        if (LockTimer()->isActive())
            QMetaObject::invokeMethod(LockTimer(), "timeout");
    }
    void Reach(Stage stage)
    {
        switch (stage) {
        case Stage::NoPassword:
            Prepare({});
            break;
        case Stage::Damaged:
            Prepare("passwordHash=" + kHash.substr(0, 40));
            break;
        default:
            Prepare("passwordHash=" + kHash);
            break;
        }
        OpenAndPick();
        if (stage == Stage::Unlocked || stage == Stage::LockedByTime || stage == Stage::LockedByTeacher)
            Unlock();
        if (stage == Stage::LockedByTime)
            TimePasses(TeacherLock::kIdleMs);
        if (stage == Stage::LockedByTeacher)
            Item("Lock1")->trigger();
    }
    static bool IsOpen(Stage stage) { return stage == Stage::NoPassword || stage == Stage::Unlocked; }
    static void Stages()
    {
        QTest::addColumn<Stage>("stage");
        QTest::newRow("no password") << Stage::NoPassword;
        QTest::newRow("locked at the start") << Stage::Locked;
        QTest::newRow("unlocked by the teacher") << Stage::Unlocked;
        QTest::newRow("locked again after ten minutes") << Stage::LockedByTime;
        QTest::newRow("locked again by the teacher") << Stage::LockedByTeacher;
        QTest::newRow("damaged password line") << Stage::Damaged;
    }
    // Runs the problems of the file to the end, by the keyboard.
    void TypeTheRun()
    {
        QVERIFY(Mainform->Button12->isEnabled());
        while (Mainform->Button12->isEnabled()) {
            m_platform->monotonicMs += 1000;
            QTest::keyClicks(Mainform, QString::number(user.answer));
            QTest::keyClick(Mainform, Qt::Key_Return);
        }
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }
    void init() { MakeWindows(); }
    void cleanup() { RemoveWindows(); }

    void menuItemsFollowTheLock_data() { Stages(); }
    void menuItemsFollowTheLock()
    {
        QFETCH(Stage, stage);
        Reach(stage);
        const bool open = IsOpen(stage);
        for (const ItemReach& item : kItems) {
            QAction* action = Item(item.name);
            QVERIFY2(action != nullptr, item.name);
            QVERIFY2(action->isVisible(), item.name);
            QVERIFY2(action->isEnabled() == (item.child || open), item.name);
        }
        // The lock's own items: none without a password, else the one that changes the state.
        QCOMPARE(Item("Unlock1")->isVisible(), !open);
        QCOMPARE(Item("Lock1")->isVisible(), stage == Stage::Unlocked);
        QCOMPARE(Item("N4")->isVisible(), stage != Stage::NoPassword);
        for (const char* name : { "Unlock1", "Lock1" })
            QVERIFY2(Item(name)->isEnabled() == Item(name)->isVisible(), name);
    }

    // Each window through the way a child would open it, in each state.
    void windowsFollowTheLock_data() { Stages(); }
    void windowsFollowTheLock()
    {
        QFETCH(Stage, stage);
        int fileDialogs = 0;
        TestHooks::AnswerFileDialogs([&](const OpenDialogSetup&) -> std::optional<QString> {
            ++fileDialogs;
            return std::nullopt;
        });
        QStringList opened;
        TestHooks::CatchOpenedDocuments([&](const QString& path) {
            opened << path;
            return true;
        });
        Reach(stage);
        const bool open = IsOpen(stage);

        struct Window {
            const char* item;
            bool child;
            std::function<bool()> shown;
        };
        QString modal; // the modal box that came up, closed at once
        const auto closeModal = [this, &modal] {
            WhenRuns<QDialog>([&modal](QDialog* box) {
                modal = box->objectName();
                box->reject();
            });
        };
        const Window windows[] = {
            { "O1", false, [] { return OpForm->isVisible(); } },
            { "Class1", false, [] { return ClassWindow()->isVisible(); } },
            { "Check1", false, [] { return CheckWindow()->isVisible(); } },
            { "Records1", false, [] { return RecordsWindow()->isVisible(); } },
            { "N3", false, [&] { return fileDialogs > 0; } },
            { "Password1", false, [&] { return modal == "TeacherPasswordSetBox"; } },
            { "Pick1", true, [] { return ShownPicker() != nullptr; } },
            { "About1", true, [] { return AboutBox->isVisible(); } },
            { "Help2", true, [&] { return !opened.isEmpty(); } },
        };
        for (const Window& w : windows) {
            modal.clear();
            // The box runs modally: closed once it runs (a box that ran while locked would hang here).
            if (QString(w.item) == "Password1" && Item(w.item)->isEnabled())
                closeModal();
            Item(w.item)->trigger();
            QCoreApplication::processEvents();
            // The picker shows once it has read the class list off the GUI thread.
            QTRY_VERIFY(!NamePickerWindow()->Reading());
            QCoreApplication::processEvents();
            QVERIFY2(w.shown() == (w.child || open), w.item);
        }
        if (ShownPicker() != nullptr)
            ShownPicker()->close();

        // The sizes, and a run by the keys and the keyboard, whose results show.
        Item("L1")->trigger();
        QCOMPARE(Mainform->Key(1)->geometry(), KeyRect(kLarge, CellOfKey(1)));
        Item("M1")->trigger();
        QCOMPARE(Mainform->Key(1)->geometry(), KeyRect(kStandard, CellOfKey(1)));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QTest::mouseClick(Mainform->Key(2), Qt::LeftButton);
        TypeTheRun();
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 2);
        QTRY_VERIFY(fs::exists(ClassFolder() + "/たろう/kekka20240309140507.csv"));
        // Ending the program is the teacher's.
        Item("Exit1")->trigger();
        QCOMPARE(Mainform->isVisible(), !open);
    }

    void teachersWindowsGoAwayWhenItLocksAndComeBackWhenItOpens()
    {
        Reach(Stage::Unlocked);
        Item("About1")->trigger();
        Item("O1")->trigger();
        Item("Check1")->trigger();
        Item("Records1")->trigger();
        emit RecordsWindow()->drillRequested();
        Item("Class1")->trigger();
        TClassForm* form = ClassWindow();
        form->NameEdit->setText(QStringLiteral("けん")); // an edit not saved
        QWidget* const teachers[] = { OpForm, CheckWindow(), RecordsWindow(), DrillWindow(), form };
        for (QWidget* w : teachers)
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));

        // Ten minutes without input while the teacher's password box is open above the main window.
        bool boxRan = false;
        bool boxGone = false;
        WhenRuns<TeacherPasswordSetBox>([&](TeacherPasswordSetBox* box) {
            boxRan = true;
            TimePasses(TeacherLock::kIdleMs);
            boxGone = QApplication::activeModalWidget() == nullptr;
            if (!boxGone)
                box->reject(); // the test goes on to say so
        });
        Item("Password1")->trigger();
        QVERIFY(boxRan);
        QVERIFY2(boxGone, "the box is closed when it locks");
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Locked);
        for (QWidget* w : teachers)
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(Mainform->isVisible());
        QVERIFY(AboutBox->isVisible());
        QCOMPARE(ReadTeacherPassword().hash, kHash);

        Unlock();
        for (QWidget* w : teachers)
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(form->NameEdit->text(), QStringLiteral("けん"));
    }

    void idleLockCountsFromTheLastInput()
    {
        Reach(Stage::Unlocked);
        QVERIFY(LockTimer()->isActive());
        QCOMPARE(LockTimer()->interval(), TeacherLock::kIdleMs);
        const struct {
            std::int32_t after;
            bool key; // a key pressed then
            bool locked;
        } steps[] = {
            { 9 * 60 * 1000, true, false },
            { 9 * 60 * 1000, false, false },
            { 60 * 1000 - 1, false, false },
            { 1, false, true },
        };
        for (const auto& step : steps) {
            TimePasses(step.after);
            if (step.key)
                QTest::keyClick(Mainform, Qt::Key_Shift);
            QCOMPARE(LockGuard()->IsLocked(), step.locked);
            QCOMPARE(Item("O1")->isEnabled(), !step.locked);
            QCOMPARE(LockTimer()->isActive(), !step.locked);
        }
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Locked);
    }

    void closeBoxWaitsForTheTeacher_data() { Stages(); }
    void closeBoxWaitsForTheTeacher()
    {
        QFETCH(Stage, stage);
        Reach(stage);
        // As the window manager asks when its close box or Alt+F4 is pressed.
        const bool closed = Mainform->windowHandle()->close();
        QCOMPARE(closed, IsOpen(stage));
        QCOMPARE(Mainform->isVisible(), !IsOpen(stage));
    }

    void everyStartIsLocked()
    {
        Reach(Stage::Unlocked);
        ResetQuizState();
        Mainform->FormShow(); // the next start
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Locked);
        QVERIFY(!Item("O1")->isEnabled());
    }

    void passwordIsSetInTheClassSettingsOrTheMenu_data()
    {
        QTest::addColumn<bool>("inAClass");
        QTest::newRow("class settings") << true;
        QTest::newRow("menu, without a class") << false;
    }
    void passwordIsSetInTheClassSettingsOrTheMenu()
    {
        QFETCH(bool, inAClass);
        if (inAClass) {
            Prepare({});
            OpenAndPick();
        } else {
            WriteFile("pikuno.ini", "[Setting]\r\nkanji=0\r\n");
            Open();
        }
        WhenRuns<TeacherPasswordSetBox>([](TeacherPasswordSetBox* box) {
            box->NewPasswordEdit->setText(QStringLiteral("ひみつ1234"));
            box->AgainPasswordEdit->setText(QStringLiteral("ひみつ1234"));
            QTest::mouseClick(box->OkButton, Qt::LeftButton);
        });
        if (inAClass) {
            Item("Class1")->trigger();
            QTest::mouseClick(ClassWindow()->PasswordButton, Qt::LeftButton);
        } else {
            Item("Password1")->trigger();
        }
        const std::string ini = ReadBytes(m_dir->File("pikuno.ini"));
        QVERIFY2(ini.find("ひみつ") == std::string::npos && ini.find(*Utf8ToCp932("ひみつ")) == std::string::npos,
            ini.c_str());
        QVERIFY(PasswordMatches(ReadTeacherPassword().hash, "ひみつ1234"));
        // The teacher who set it is inside; the menu locks again.
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Unlocked);
        QVERIFY(Item("Lock1")->isVisible());
        Item("Lock1")->trigger();
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Locked);
        QVERIFY(!Item("Class1")->isEnabled());
        QVERIFY(!Item("Password1")->isEnabled());
        if (inAClass)
            QVERIFY(!ClassWindow()->isVisible());
    }

    // Locked, a child sees the run just made and nothing of another child's.
    void lockedChildSeesTheirOwnRunOnly()
    {
        Reach(Stage::Locked);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        TypeTheRun();
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->PupilLabel->text(), QStringLiteral("たろう"));
        QCOMPARE(Mainform->Progress->Text(), QStringLiteral("○ 2/2"));
        // The next child: Start asks who is there, and the last run is gone from every window.
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QTRY_VERIFY(ShownPicker() != nullptr);
        QVERIFY(!KekkaForm->isVisible());
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 0);
        QCOMPARE(Mainform->Progress->Text(), QString());
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[1], Qt::LeftButton);
        TypeTheRun();
        QCOMPARE(KekkaForm->PupilLabel->text(), QStringLiteral("はなこ"));
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 2);
        QTRY_VERIFY(fs::exists(ClassFolder() + "/はなこ/kekka20240309140507.csv"));
        QVERIFY(!Item("Records1")->isEnabled());
    }

    // Last: the quit leaves the application's event loops stopped for the tests after it.
    void sessionEndClosesTheLockedProgram()
    {
        Reach(Stage::Locked);
        Item("About1")->trigger();
        QVERIFY(!Mainform->windowHandle()->close());
        // The session manager's "die" reaches Qt as a quit, which closes every window.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QVERIFY(!Mainform->isVisible());
        QVERIFY(!AboutBox->isVisible());
        QCOMPARE(LockGuard()->State(), TeacherLock::State::Locked);
    }
};

QTEST_MAIN(tst_lock)
#include "tst_lock.moc"
