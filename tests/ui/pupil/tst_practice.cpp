// The pupil's own practice in the main window, offscreen: offered only where the teacher set it up;
// chosen in the free strip or the menu, Start asks it in its order, whatever the shuffle option,
// and its results file holds those facts; made again after each run; for a pupil of a class once
// the name is picked, Start waiting for it; and, where it cannot be made, a word to the child and a
// run of the problem file.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/Practice.h"
#include "settings/PracticeSettings.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/pupil/NamePicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

class tst_practice : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string ClassFolder() const { return m_dir->File("1-1"); }
    void PrepareClass(const std::vector<std::string>& names, const PracticeSetup* practice)
    {
        fs::create_directory(ClassFolder());
        WriteClassList(ClassFolder(), names);
        if (practice != nullptr)
            WriteClassPractice(ClassFolder(), *practice);
        WriteFile("pikuno.ini", "[Setting]\r\noutput=1\r\n" + ClassSettings(ClassFolder()));
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
    }
    static PracticeSetup SetOf(std::vector<Fact> facts, std::int32_t count)
    {
        PracticeSetup setup;
        setup.facts = std::move(facts);
        setup.count = count;
        return setup;
    }
    bool Offered() const { return Mainform->PracticeCheck->isVisible(); }
    static bool InFileMenu(QAction* action) { return Mainform->File1->actions().contains(action); }
    // Waits until the practice of the pupil in the window is made (or could not be).
    static bool Ready() { return !Mainform->StatusPanel3->text().endsWith(QStringLiteral("じゅんびちゅう")); }
    // Answers the run to its end, each problem right; the problems as asked.
    QStringList RunToTheEnd()
    {
        QStringList asked;
        if (!Mainform->Button12->isEnabled())
            return asked;
        while (Mainform->Button12->isEnabled()) {
            asked << Mainform->Label2->text().chopped(1); // less its "="
            m_platform->monotonicMs += 1500;
            QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
        }
        return asked;
    }
    // The problems of the newest results file in a folder.
    static QStringList ResultsProblems(const std::string& folder)
    {
        std::string newest;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("kekka") && name > fs::path(newest).filename().string())
                newest = entry.path().string();
        }
        QStringList problems;
        if (newest.empty())
            return problems;
        const QStringList lines = QString::fromStdString(Cp932ToUtf8(ReadBytes(newest))).split("\r\n");
        for (int i = 1; i < lines.size(); ++i) {
            if (!lines[i].isEmpty())
                problems << lines[i].section(',', 1, 1);
        }
        return problems;
    }
    // What the engine makes of the folder today, as the window should ask it.
    QStringList PracticeOf(const std::string& folder, const PracticeSetup& setup) const
    {
        QStringList texts;
        for (const Fact& fact : PracticeFacts(PracticeOfFolder(folder, setup, DayOf(m_platform->now))))
            texts << QString::fromStdString(FactText(fact));
        return texts;
    }
    static TNamePicker* ShownPicker()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* picker = qobject_cast<TNamePicker*>(w); picker != nullptr && picker->isVisible())
                return picker;
        }
        return nullptr;
    }
    static void Pick(int index)
    {
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[index], Qt::LeftButton);
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }
    void init() { MakeWindows(); }
    void cleanup() { RemoveWindows(); }

    // Neither the check nor the menu item without a teacher's practice, nor where it is set not to
    // be offered: Start reads the problem file as designed.
    void offeredOnlyWhereTheTeacherSetItUp_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no practice") << QByteArray("[Setting]\r\noutput=1\r\n") << false;
        QTest::newRow("an empty section") << QByteArray("[Practice]\r\n") << false;
        QTest::newRow("set up, not offered") << QByteArray("[Practice]\r\ncount=3\r\nuse=0\r\n") << false;
        QTest::newRow("set up") << QByteArray("[Practice]\r\ncount=3\r\n") << true;
    }
    void offeredOnlyWhereTheTeacherSetItUp()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, offered);
        WriteFile("pikuno.ini", settings.toStdString());
        WriteFile("足し算.csv", "9,+,1\r\n");
        Open();
        QTRY_VERIFY(Ready());
        QTRY_COMPARE(Offered(), offered);
        QCOMPARE(InFileMenu(Mainform->Practice1), offered);
        QVERIFY(Mainform->StatusPanel3->isHidden()); // nothing chosen yet
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(RunToTheEnd(), QStringList({ "9+1" }));
    }

    // Chosen, Start asks the practice in its order, the shuffle option on but not applied, and the
    // results file holds it; the run taken in, the next practice is another; chosen no more, the
    // problem file.
    void chosenPracticeIsAskedInItsOrderAndWritten()
    {
        WriteFile("set.csv", "3,+,4\r\n1,+,1\r\n0,+,2\r\n5,+,5\r\n7,+,3\r\n");
        WriteFile("pikuno.ini",
            "[Setting]\r\noutput=1\r\nshuffle=1\r\n[Practice]\r\ncount=4\r\nfacts="
                + *Utf8ToCp932(m_dir->File("set.csv")) + "\r\n");
        WriteFile("足し算.csv", "9,+,1\r\n");
        // 7+3 missed yesterday: it comes first.
        WriteFile("kekka20240308100000.csv", ResultsFile({ "7+3 × 9.0" }));
        Open();
        QTRY_VERIFY(Offered());
        const PracticeSetup setup = LoadPracticeSetup("").setup;
        const QStringList first = PracticeOf(m_dir->Path(), setup);
        QCOMPARE(first.size(), 4);
        QVERIFY(first.contains("7+3"));

        QTest::mouseClick(
            Mainform->PracticeCheck, Qt::LeftButton, {}, QPoint(4, Mainform->PracticeCheck->height() / 2));
        QVERIFY(Mainform->PracticeCheck->isChecked());
        QVERIFY(Mainform->Practice1->isChecked()); // the menu item says the same
        QTRY_COMPARE(Mainform->StatusPanel3->text(), QString("れんしゅう：4もん"));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QVERIFY(!Mainform->PracticeCheck->isEnabled()); // the choice waits for the next Start
        const QStringList asked = RunToTheEnd();
        QCOMPARE(asked, first);
        QCOMPARE(ResultsProblems(m_dir->Path()), first);
        QVERIFY(user.shuffle);
        QVERIFY(KekkaForm->isVisible());

        // Made again with the run just written, which the engine reads as well: 7+3 recalled now.
        const QStringList second = PracticeOf(m_dir->Path(), setup);
        QVERIFY(second != first);
        QTRY_COMPARE(Mainform->StatusPanel3->text(), QString("れんしゅう：4もん"));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(RunToTheEnd(), second);

        // The menu item takes the choice back: Start reads the problem file again.
        Mainform->Practice1->trigger();
        QVERIFY(!Mainform->PracticeCheck->isChecked());
        QVERIFY(Mainform->StatusPanel3->isHidden());
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(RunToTheEnd(), QStringList({ "9+1" }));
        QVERIFY(m_messages.empty());
    }

    // A pupil of a class: once picked, Start asks their practice: a first practice, the easiest
    // facts first, into the pupil's own folder; the notation's words on the way.
    void aPupilOfAClassGetsTheirOwnPractice()
    {
        const PracticeSetup setup = SetOf({ { '+', 3, 4 }, { '+', 1, 1 }, { '+', 0, 2 }, { '+', 5, 5 } }, 4);
        PrepareClass({ "たろう", "はなこ" }, &setup);
        Open();
        Pick(0);
        QTRY_VERIFY(Offered());
        QTRY_VERIFY(Ready());
        Mainform->Practice1->trigger();
        QVERIFY(Mainform->PracticeCheck->isChecked());
        QCOMPARE(Mainform->PracticeCheck->text(), QString("じぶんの れんしゅう"));
        // Another pupil picked from the menu, Start at once: the practice asked is theirs, made for them.
        Mainform->Pick1->trigger();
        Pick(1);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QTRY_VERIFY(Mainform->Button12->isEnabled());
        QCOMPARE(RunToTheEnd(), QStringList({ "0+2", "1+1", "5+5", "3+4" }));
        // The run goes to the class folder off the window's thread.
        QTRY_VERIFY(fs::exists(PupilFolder(ClassFolder(), "はなこ")));
        QTRY_COMPARE(
            ResultsProblems(PupilFolder(ClassFolder(), "はなこ")), QStringList({ "0+2", "1+1", "5+5", "3+4" }));
        QVERIFY(!fs::exists(PupilFolder(ClassFolder(), "たろう")));

        user.kanji = true;
        Mainform->ApplyNotation(true);
        QCOMPARE(Mainform->PracticeCheck->text(), QString("自分の練習"));
        QCOMPARE(Mainform->Practice1->text(), QString("自分の練習(&P)"));
        QTRY_COMPARE(Mainform->StatusPanel3->text(), QString("練習：4問"));
    }

    // The class's practice file that cannot be read: the child is told, in the notation, and runs the
    // problem file; the reason goes to the log.
    void practiceThatCannotBeMadeFallsBackToTheProblemFile()
    {
        PrepareClass({ "たろう" }, nullptr);
        fs::create_directory(ClassPracticePath(ClassFolder()));
        Open();
        Pick(0);
        QTRY_VERIFY(Offered());
        Mainform->PracticeCheck->setChecked(true);
        QTRY_COMPARE(Mainform->StatusPanel3->text(), QString("れんしゅう：できません"));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("warning"));
        QCOMPARE(m_messages[0].text,
            QString("じぶんの れんしゅうが よういできませんでした。もんだいファイルで はじめます。"));
        QCOMPARE(RunToTheEnd(), QStringList({ "1+1", "2+2" }));
    }

    // Start while the practice is being made waits for it, and the wait can be given up: no run
    // starts when it comes.
    void waitingCanBeGivenUp()
    {
        const PracticeSetup setup = SetOf({ { '+', 3, 4 } }, 2);
        PrepareClass({ "たろう" }, &setup);
        Open();
        Pick(0);
        QTRY_VERIFY(Offered());
        Mainform->PracticeCheck->setChecked(true);
        QTRY_VERIFY(Ready());
        Mainform->UsePupil(QStringLiteral("たろう")); // made afresh
        Mainform->Button11Click();
        QVERIFY(Mainform->findChild<QProgressDialog*>() != nullptr);
        QVERIFY(!Mainform->Button12->isEnabled());
        QTRY_VERIFY(Mainform->Button12->isEnabled()); // once it is made
        QCOMPARE(RunToTheEnd(), QStringList({ "3+4", "3+4" }));

        Mainform->UsePupil(QStringLiteral("たろう"));
        Mainform->Button11Click();
        auto* waiting = Mainform->findChild<QProgressDialog*>();
        QVERIFY(waiting != nullptr);
        QCOMPARE(waiting->labelText(), QString("じぶんの れんしゅうを よういしています…"));
        QTest::mouseClick(waiting->findChild<QPushButton*>(), Qt::LeftButton); // やめる
        QTRY_VERIFY(Ready());
        QCoreApplication::processEvents();
        QVERIFY(!Mainform->Button12->isEnabled());
        QVERIFY(Mainform->Button11->isEnabled());
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton); // ready now: at once
        QCOMPARE(RunToTheEnd(), QStringList({ "3+4", "3+4" }));
    }
};

QTEST_MAIN(tst_practice)
#include "tst_practice.moc"
