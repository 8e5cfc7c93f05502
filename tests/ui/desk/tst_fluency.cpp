// The teacher's side of the pupils' own practice, offscreen: the set and the pace in the class
// settings (the class folder's 練習.txt) and, without a class, in the practice's window from the
// options dialog; offered, the main window offers it; in the records window, the score column of
// the class table and the fluency matrices of one pupil and of several.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "engine/quiz/QuizState.h"
#include "settings/PracticeSettings.h"
#include "settings/Settings.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/OpF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/FluencyView.h"
#include "ui/desk/PracticeF.h"
#include "ui/desk/PracticeSetupBox.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/main.h"
#include "ui/pupil/NamePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>

namespace fs = std::filesystem;

class tst_fluency : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string ClassFolder() const { return m_dir->File("2-1"); }
    void PrepareClass(const std::vector<std::string>& names)
    {
        fs::create_directory(ClassFolder());
        WriteClassList(ClassFolder(), names);
        WriteFile("pikuno.ini", ClassSettings(ClassFolder()));
    }
    void Run(const std::string& pupil, const LocalDateTime& when, const QStringList& rows)
    {
        const std::string folder = PupilFolder(ClassFolder(), pupil);
        fs::create_directories(folder);
        WriteBytes(folder + "kekka" + ResultsStamp(when) + ".csv", ResultsFile(rows));
    }
    static void ClosePicker()
    {
        QTRY_VERIFY(NamePickerWindow()->isVisible());
        NamePickerWindow()->close();
    }
    // The box's set chosen from a problem file through the open dialog.
    void ChooseSet(PracticeSetupBox* box, const std::string& path)
    {
        TestHooks::AnswerFileDialogs(
            [path](const OpenDialogSetup&) -> std::optional<QString> { return QString::fromStdString(path); });
        QTest::mouseClick(box->FactsButton, Qt::LeftButton);
    }
    // The marks of cells, "_" for an empty one.
    static QString Marks(const FactGrid* grid, const std::vector<std::pair<int, int>>& cells)
    {
        QString marks;
        for (const auto& [left, right] : cells)
            marks += TestHooks::Mark(*grid, left, right).isEmpty() ? QString("_") : TestHooks::Mark(*grid, left, right);
        return marks;
    }
    static QStringList Scores(QTreeWidget* list)
    {
        QStringList scores;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            scores << list->topLevelItem(i)->text(kScore);
        return scores;
    }
    void OpenRecords()
    {
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }

    // Starts the program, closes the picker and opens the class settings, once they have read the
    // class list and its practice off the GUI thread; none where they do not within the wait.
    TClassForm* OpenClassSettings()
    {
        Open();
        ClosePicker();
        Mainform->Class1->trigger();
        TClassForm* form = ClassWindow();
        return QTest::qWaitFor([form] { return !form->Reading(); }) ? form : nullptr;
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }
    void init() { MakeWindows(); }
    void cleanup()
    {
        TestHooks::AnswerFileDialogs(nullptr);
        RemoveWindows();
    }

    // The class settings: nothing offered at first; the set from a problem file (each fact once, by
    // Start's rules), the count and the fluency time saved to 練習.txt with 保存, after which the main
    // window offers the practice; offered no more, it keeps the setup and the main window hides it.
    void classSettingsSetThePractice()
    {
        PrepareClass({ "たろう" });
        WriteFile("set.csv", "3,+,4\r\n3,+,4\r\nnot a problem\r\n10,-,6\r\n1,+,1\r\n");
        WriteFile("none.csv", "abc\r\n");
        TClassForm* form = OpenClassSettings();
        QVERIFY(form != nullptr);
        PracticeSetupBox* box = form->PracticeBox;
        QVERIFY(box->isEnabled());
        QVERIFY(!box->UseBox->isChecked());
        QCOMPARE(box->FactsEdit->text(), QString("標準（答えが 10 までのたし算とひき算、132 問）"));
        QCOMPARE(box->CountBox->value(), 20);
        QCOMPARE(box->FluencyBox->currentText(), QString("6 秒"));
        QVERIFY(!form->SaveButton->isEnabled());

        ChooseSet(box, m_dir->File("none.csv"));
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text,
            QString::fromStdString(m_dir->File("none.csv")) + " から練習する問題を読めません：正しい問題がありません");
        QVERIFY(!form->SaveButton->isEnabled()); // nothing changed
        ChooseSet(box, m_dir->File("set.csv"));
        QCOMPARE(box->FactsEdit->text(), QString("set.csv（3 問）"));
        box->CountBox->setValue(10);
        box->FluencyBox->setCurrentIndex(box->FluencyBox->findText("12 秒"));
        QVERIFY(form->SaveButton->isEnabled());
        QVERIFY2(!fs::exists(ClassPracticePath(ClassFolder())), "nothing is written before 保存");
        box->UseBox->setChecked(true);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(ReadBytes(ClassPracticePath(ClassFolder())),
            "count=10\r\nfluency=12\r\nfrom=set.csv\r\n3,+,4\r\n10,-,6\r\n1,+,1\r\n");
        QVERIFY(!form->SaveButton->isEnabled());
        QTRY_VERIFY(Mainform->PracticeCheck->isVisible());

        // Not offered any more: saved with its set, and the pupil's choice goes.
        box->UseBox->setChecked(false);
        QVERIFY(form->SaveButton->isEnabled());
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        const PracticeRead read = ReadClassPractice(ClassFolder());
        QVERIFY(read.saved && !read.InForce());
        QCOMPARE(read.setup.count, 10);
        QTRY_VERIFY(!Mainform->PracticeCheck->isVisible());

        // The window opens again on what is saved; the standard set comes back with one button.
        form->close();
        Mainform->Class1->trigger();
        QTRY_VERIFY(!form->Reading());
        QCOMPARE(box->FactsEdit->text(), QString("set.csv（3 問）"));
        QCOMPARE(box->FluencyBox->currentText(), QString("12 秒"));
        QTest::mouseClick(box->DefaultButton, Qt::LeftButton);
        QCOMPARE(box->Setup().facts, DefaultPracticeFacts());
        QVERIFY(form->SaveButton->isEnabled());
    }

    // A practice file that is there but cannot be read is not saved over: the box says why and
    // takes no change, and saving the list leaves it as it is.
    void anUnreadablePracticeFileIsKept()
    {
        PrepareClass({ "たろう" });
        fs::create_directory(ClassPracticePath(ClassFolder()));
        TClassForm* form = OpenClassSettings();
        QVERIFY(form != nullptr);
        PracticeSetupBox* box = form->PracticeBox;
        QCOMPARE(box->ReadState->text(), QString("練習の設定を読めません：ファイルではなくフォルダーです"));
        for (QWidget* w : { static_cast<QWidget*>(box->UseBox), static_cast<QWidget*>(box->FactsButton),
                 static_cast<QWidget*>(box->CountBox), static_cast<QWidget*>(box->FluencyBox) })
            QVERIFY(!w->isEnabled());
        form->NameEdit->setText("はなこ");
        QTest::mouseClick(form->AddButton, Qt::LeftButton);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(m_messages.empty());
        QVERIFY(fs::is_directory(ClassPracticePath(ClassFolder())));
        QCOMPARE(ReadClassList(ClassFolder()).names, (std::vector<std::string> { "たろう", "はなこ" }));
    }

    // Without a class: the options dialog opens the practice's window above itself; 保存 writes the
    // settings file's section and the main window offers the practice. With a class the button
    // leaves it to the class settings.
    void withoutAClassThePracticeHasAWindowOfItsOwn()
    {
        WriteFile("set.csv", "1,+,1\r\n2,+,2\r\n");
        WriteFile("pikuno.ini", "[Setting]\r\noutput=1\r\n");
        Open();
        Mainform->O1->trigger();
        QVERIFY(OpForm->PracticeButton->isEnabled());
        QTest::mouseClick(OpForm->PracticeButton, Qt::LeftButton);
        TPracticeForm* form = PracticeWindow();
        QVERIFY(form->isVisible());
        QCOMPARE(OwnerOf(form), OpForm);
        QVERIFY(form->WhereLabel->text().contains(QString::fromStdString(SettingsPath())));
        QVERIFY(!form->SaveButton->isEnabled());
        ChooseSet(form->PracticeBox, m_dir->File("set.csv"));
        form->PracticeBox->CountBox->setValue(5);
        form->PracticeBox->UseBox->setChecked(true);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(m_messages.empty());
        QCOMPARE(LoadPracticeSettings(), (PracticeSettings { m_dir->File("set.csv"), 5, 6, true }));
        QCOMPARE(ReadBytes(m_dir->File("pikuno.ini")),
            "[Setting]\r\noutput=1\r\n[Practice]\r\nfacts=" + *Utf8ToCp932(m_dir->File("set.csv"))
                + "\r\ncount=5\r\nfluency=6\r\n");
        QTRY_VERIFY(Mainform->PracticeCheck->isVisible());
        form->close();

        user.classFolder = ClassFolder() + "/";
        OpForm->close();
        Mainform->O1->trigger();
        QVERIFY(!OpForm->PracticeButton->isEnabled());
    }

    // The class table's score and its change; one pupil's matrix, known facts with their day; the
    // class's count of who knows each fact; nothing of it where no practice is offered.
    void recordsShowTheMatrixAndTheScores()
    {
        PrepareClass({ "たろう", "はなこ", "けん" });
        // Today is Saturday 9 March, this week from Monday the 4th. たろう: 1+1 known since the 5th,
        // 2+2 learning (slow), 3+4 missed; はなこ: 1+1 known since the 8th, 9-4 asked once.
        Run("たろう", { 2024, 3, 1, 9, 0, 0 }, { "1+1 ○ 1.0", "3+4 × 2.0" });
        Run("たろう", { 2024, 3, 5, 9, 0, 0 }, { "1+1 ○ 1.0", "2+2 ○ 9.0" });
        Run("はなこ", { 2024, 3, 7, 9, 0, 0 }, { "1+1 ○ 2.0" });
        Run("はなこ", { 2024, 3, 8, 9, 0, 0 }, { "1+1 ○ 2.0", "9-4 ○ 1.0" });
        Open();
        ClosePicker();
        OpenRecords();
        QTreeWidget* pupils = RecordsWindow()->PupilList;
        QVERIFY(pupils->isColumnHidden(kScore));
        QVERIFY(!RecordsWindow()->ViewTabs->isTabVisible(TRecordsForm::FluencyTab));

        PracticeSetup practice;
        practice.facts = { { '+', 1, 1 }, { '+', 2, 2 }, { '+', 3, 4 }, { '-', 9, 4 } };
        WriteClassPractice(ClassFolder(), practice);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QVERIFY(!pupils->isColumnHidden(kScore));
        QCOMPARE(Scores(pupils), QStringList({ "25（+25）", "25（+25）", "0（±0）" }));
        QVERIFY(pupils->header()->visualIndex(kScore) < pupils->header()->visualIndex(kMissed));
        QTabWidget* tabs = RecordsWindow()->ViewTabs;
        QVERIFY(tabs->isTabVisible(TRecordsForm::FluencyTab));
        tabs->setCurrentIndex(TRecordsForm::FluencyTab);
        FluencyView* view = RecordsWindow()->Fluency;

        // The class: how many know each fact of the set; facts outside it empty.
        const FactGrid* add = view->AdditionMatrix;
        QCOMPARE(Marks(add, { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 5, 5 } }), QString("200_"));
        QCOMPARE(Marks(view->SubtractionMatrix, { { 9, 4 } }), QString("0"));
        QCOMPARE(add->ToolTip(1, 1), QString("1+1：覚えた 2 人、練習中 0 人、まだ 1 人"));
        QVERIFY(view->ScoreLabel->text().startsWith(
            "選んだ 3 人のすらすらスコア：平均 17、いちばん高い 25、いちばん低い 0"));

        // One pupil: known ◎, learning △, not yet －.
        pupils->clearSelection();
        pupils->topLevelItem(0)->setSelected(true);
        QCOMPARE(Marks(add, { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 5, 5 } }), QString("◎△△_"));
        QCOMPARE(Marks(view->SubtractionMatrix, { { 9, 4 } }), QString("－"));
        QCOMPARE(add->ToolTip(1, 1).section('\n', 0, 0), QString("1+1：覚えた（3/5 から）"));
        QCOMPARE(add->ToolTip(5, 5), QString("5+5：練習する問題にありません"));
        QCOMPARE(view->ScoreLabel->text(),
            QString("すらすらスコア 25（先週から +25）：覚えた 1、練習中 2、まだ 1（練習する問題 4 問、すらすら 6 "
                    "秒、3/9 の時点）"));
        QCOMPARE(view->KnownLabel->text(), QString("覚えた日（新しい順）：3/5：1+1"));
        QVERIFY(view->WeeksLabel->text().endsWith("2/26〜 0　3/4〜 25"));
        QCOMPARE(add->accessibleDescription(), QString("覚えた 1、練習中 2、まだ 0"));
    }

    // Without a class: the results folder's runs, where the settings file offers the practice.
    void withoutAClassTheResultsFolderIsThePupil()
    {
        WriteFile("pikuno.ini", "[Practice]\r\ncount=3\r\n");
        WriteFile("kekka20240307090000.csv", ResultsFile({ "1+1 ○ 1.0", "10-6 × 3.0" }));
        WriteFile("kekka20240308090000.csv", ResultsFile({ "1+1 ○ 1.0" }));
        Open();
        OpenRecords();
        QVERIFY(RecordsWindow()->ViewTabs->isTabVisible(TRecordsForm::FluencyTab));
        FluencyView* view = RecordsWindow()->Fluency;
        QVERIFY2(view->ScoreLabel->text().startsWith("すらすらスコア 1（先週から +1）：覚えた 1、練習中 1、まだ 130"),
            qPrintable(view->ScoreLabel->text()));
        QCOMPARE(TestHooks::Mark(*view->SubtractionMatrix, 10, 6), QString("△"));
    }
};

QTEST_MAIN(tst_fluency)
#include "tst_fluency.moc"
