// The windows on a class folder whose share stalls or goes away, offscreen, for stall.sh: the share
// is sshfs, which the test stops (SIGSTOP: the file server no longer answers), lets go on (SIGCONT)
// or kills (SIGKILL: the share is gone, every call says ENOTCONN), and mounts again with the
// script's command. Throughout, the window answers every ping within 100 ms; 中止 ends a stalled
// read and the program ends while the share hangs; a run that cannot reach the share waits on this
// machine and reaches it once, when it is back.
//
//   STALL_MOUNT     the share as this machine mounts it
//   STALL_SERVER    the same folder as the server holds it
//   STALL_PID       the file that holds sshfs's pid
//   STALL_REMOUNT   a command that mounts the share again at STALL_MOUNT after it was killed
#include "engine/quiz/WaitingRuns.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/desk/RecordsF.h"
#include "ui/kekkaF.h"
#include "ui/platform/DetachedWork.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Pings the GUI thread every 10 ms, and keeps the longest wait between two answers.
class Pings : public QObject {
public:
    Pings()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(
            &m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
    }
    qint64 Longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

class tst_stall : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string m_mountClass;
    std::string m_serverClass;
    pid_t m_sshfs = 0;
    bool m_stopped = false;

    void Signal(int signal)
    {
        QCOMPARE(::kill(m_sshfs, signal), 0);
        m_stopped = signal == SIGSTOP;
    }
    void MountAgain()
    {
        QCOMPARE(QProcess::execute("bash", { "-c", QString::fromStdString(Env("STALL_REMOUNT")) }), 0);
        QVERIFY(fs::exists(m_mountClass + "名簿.txt"));
    }
    QStringList ServerRuns(const std::string& pupil) const
    {
        QStringList names;
        if (fs::is_directory(m_serverClass + pupil)) {
            for (const auto& entry : fs::directory_iterator(m_serverClass + pupil))
                names << QString::fromStdString(entry.path().filename().string());
        }
        names.sort();
        return names;
    }
    TNamePicker* ShownPicker() const { return NamePickerWindow()->isVisible() ? NamePickerWindow() : nullptr; }
    // Starts a run and answers it; `beforeTheEnd` runs before its last answer.
    template <typename Then> void Run(Then beforeTheEnd)
    {
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        // A run's end lets the name go: the same child, first in the picker, goes on with one press.
        QTRY_VERIFY(ShownPicker() != nullptr || Mainform->Button12->isEnabled());
        if (ShownPicker() != nullptr) {
            QTRY_VERIFY(ShownPicker()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTRY_VERIFY(Mainform->Button12->isEnabled());
        m_platform->monotonicMs += 1000;
        beforeTheEnd();
        QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
        QVERIFY(KekkaForm->isVisible());
    }
    QProgressDialog* ReadingDialog() const
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog != nullptr && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    void OpenClass()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        WriteFile("pikuno.ini", ClassSettings(m_mountClass));
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        QCOMPARE(user.pupil, std::string("たろう"));
    }

private slots:
    void initTestCase()
    {
        m_mountClass = Env("STALL_MOUNT") + "/1-2/";
        m_serverClass = Env("STALL_SERVER") + "/1-2/";
        std::ifstream pid(Env("STALL_PID"));
        pid >> m_sshfs;
        QVERIFY2(m_sshfs > 0, "no sshfs pid");
        fs::create_directories(m_serverClass);
        WriteClassList(m_serverClass, { "たろう", "はなこ" });
    }
    void init() { MakeWindows(); }
    void cleanup()
    {
        if (m_stopped)
            Signal(SIGCONT); // the work let go of ends, so that the windows can go
        RemoveWindows();
    }

    // Stopped at the end of a run: the run is listed at once, and says it goes later; once the
    // share answers, it is there once, and nothing waits.
    void stalledDuringARun()
    {
        OpenClass();
        const QStringList before = ServerRuns("たろう");
        Pings pings;
        Run([this] { Signal(SIGSTOP); });
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 1);
        QTRY_VERIFY(KekkaForm->SendLater->isVisible());
        QVERIFY2(pings.Longest() < 100, qPrintable(QString("a ping waited %1 ms").arg(pings.Longest())));
        QCOMPARE(ServerRuns("たろう"), before);
        Signal(SIGCONT);
        QTRY_COMPARE(ServerRuns("たろう").size(), before.size() + 1);
        QTRY_VERIFY(WaitingRuns(m_mountClass).empty());
        QTRY_VERIFY(KekkaForm->SendLater->isHidden());
    }

    // Stopped during a read of the records: 中止 ends it at once, and the windows close.
    void stalledDuringARead()
    {
        OpenClass();
        Pings pings;
        Signal(SIGSTOP);
        Mainform->Records1->trigger();
        QTRY_VERIFY(ReadingDialog() != nullptr);
        QVERIFY(TestHooks::Reading(*RecordsWindow()));
        QTest::mouseClick(ReadingDialog()->findChild<QPushButton*>(), Qt::LeftButton); // 中止
        QVERIFY(!TestHooks::Reading(*RecordsWindow()));
        QTRY_VERIFY(ReadingDialog() == nullptr);
        RecordsWindow()->close();
        Mainform->Exit1->trigger();
        QVERIFY(!Mainform->isVisible());
        QVERIFY2(DetachedWork::StillRunning() > 0, "the read still hangs on the share, let go of");
        QVERIFY2(pings.Longest() < 100, qPrintable(QString("a ping waited %1 ms").arg(pings.Longest())));
    }

    // The program ends while a read hangs on the share: run again as a process of its own, which
    // must end on its own while sshfs stays stopped.
    void endsWhileTheShareHangs()
    {
        if (Env("STALL_CHILD") == "1") {
            OpenClass();
            // The work the pick set off (the pupil's practice) ends first: a request the stopped
            // server has already taken holds its thread past any signal, the process's end included.
            // A read that starts on the stalled share is what a window can end without waiting.
            QTRY_COMPARE_WITH_TIMEOUT(DetachedWork::StillRunning(), std::size_t(0), 10'000);
            Signal(SIGSTOP);
            Mainform->Records1->trigger();
            QTRY_VERIFY(ReadingDialog() != nullptr);
            Mainform->Exit1->trigger();
            EndWithoutWaiting(0); // as the program does once its windows are closed
            QFAIL("the process should have ended");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STALL_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), { "endsWhileTheShareHangs" });
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(20'000); // hangs for good where it fails
        m_stopped = true; // the child stopped sshfs
        QVERIFY2(ended, "the program does not end while the share hangs");
        QCOMPARE(child.exitCode(), 0);
    }

    // Killed at the end of a run: the run waits on this machine; back, the next run takes it along,
    // each once.
    void killedDuringARun()
    {
        OpenClass();
        const QStringList before = ServerRuns("たろう");
        // Not the second of the run before: a run of the same second and bytes as one there is that one.
        m_platform->now.minute = 10;
        Run([this] { Signal(SIGKILL); });
        QTRY_VERIFY(KekkaForm->SendLater->isVisible());
        QVERIFY(m_messages.empty());
        QCOMPARE(WaitingRuns(m_mountClass).size(), size_t(1));
        KekkaForm->close();
        MountAgain();
        m_platform->now.minute += 1;
        Run([] {});
        QTRY_COMPARE(ServerRuns("たろう").size(), before.size() + 2);
        QTRY_VERIFY(WaitingRuns(m_mountClass).empty());
        QVERIFY(KekkaForm->SendLater->isHidden());
    }

    // Killed during a read: the class view says the folder cannot be reached; back, 読み直す counts
    // every run.
    void killedDuringARead()
    {
        OpenClass();
        const int runs = ServerRuns("たろう").size();
        QVERIFY(runs > 0);
        m_sshfs = 0;
        std::ifstream pid(Env("STALL_PID"));
        pid >> m_sshfs;
        Signal(SIGSTOP);
        Mainform->Records1->trigger();
        QTRY_VERIFY(ReadingDialog() != nullptr);
        Signal(SIGKILL);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QVERIFY2(RecordsWindow()->SummaryLabel->text().startsWith("クラスのフォルダーに つながりません"),
            qPrintable(RecordsWindow()->SummaryLabel->text()));
        QCOMPARE(RecordsWindow()->PupilList->topLevelItemCount(), 0);
        MountAgain();
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(RecordsWindow()->PupilList->topLevelItem(0)->text(0), QString("たろう"));
        QCOMPARE(RecordsWindow()->PupilList->topLevelItem(0)->text(1), QString::number(runs));
    }
};

QTEST_MAIN(tst_stall)
#include "tst_stall.moc"
