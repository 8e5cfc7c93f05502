// The teacher's windows, offscreen: the problem-file check, the records of the runs, the drill of
// the misses and the drill of a chosen range.
#include "engine/base/Cp932.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RunChart.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

class tst_desk : public QObject, WindowsFixture {
    Q_OBJECT

private:
    QStringList RunRows() const
    {
        QStringList rows;
        for (int i = 0; i < RecordsWindow()->RunList->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < RecordsWindow()->RunList->columnCount(); ++c)
                texts << RecordsWindow()->RunList->topLevelItem(i)->text(c);
            rows << texts.join('|');
        }
        return rows;
    }
    void OpenRecords()
    {
        Mainform->Records1->trigger();
        QVERIFY(RecordsWindow()->isVisible());
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }
    // The problems Start asks, one after the other, answered at once: "3+4=".
    QStringList DrillOfStart()
    {
        QStringList asked;
        if (!Mainform->Button11->isEnabled())
            return asked;
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        while (Mainform->Button12->isEnabled()) {
            asked << Mainform->Label2->text();
            QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
        }
        return asked;
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }

    void init() { MakeWindows(); }
    void cleanup() { RemoveWindows(); }

    void menusHaveKanjiCaptionsWithAccessKeys()
    {
        QStringList file;
        for (QAction* a : Mainform->File1->actions())
            file << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(file,
            QStringList({ "問題の読み込み(&R)...", "問題ファイルのチェック(&C)...", "これまでの記録(&K)...", "-",
                "終了(&X)" }));
    }

    void checkWindowListsTheLinesWithTheirVerdicts()
    {
        WriteFile(
            "足し算.csv", Utf8ToCp932("1,+,1\r\n１,+,2\r\n\r\n9,+,5\r\n2,+,2\r\n4,x,4\r\n\x1A\r\n3,+,3\r\n").value());
        WriteFile("other.csv", "5,-,5\r\n");
        Open();
        Mainform->Check1->trigger();
        QVERIFY(CheckWindow()->isVisible());
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(CheckWindow()->FileLabel->text(), Folder() + "足し算.csv");
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 8);
        const QList<QStringList> expected {
            { "", "1", "1,+,1", "出題 1" },
            { "×", "2", "１,+,2",
                "1つ目の数が半角の数字だけではありません。全角の数字があります（半角の 0〜9 で書きます）" },
            { "", "3", "", "空の行" },
            { "×", "4", "9,+,5", "こたえが 14 で、10 より大きくなります" },
            { "", "5", "2,+,2", "出題 2" },
            { "×", "6", "4,x,4", "まん中が + でも - でもありません。x や × は使えません（+ か - で書きます）" },
            { "×", "7", "␚", "ファイルの終わりの印（Ctrl-Z）から後は読みません" },
            { "×", "8", "3,+,3", "ファイルの終わりの印（Ctrl-Z）から後は読みません" },
        };
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(TestHooks::LineTexts(*CheckWindow(), row), expected[row]);
            QCOMPARE(TestHooks::LineStandsOut(*CheckWindow(), row), !expected[row][0].isEmpty());
        }
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("問題 2 問 / 読み飛ばし 5 行"));

        // Another file, from the same dialog as the main window's.
        OpenDialogSetup asked;
        TestHooks::AnswerFileDialogs([&](const OpenDialogSetup& setup) -> std::optional<QString> {
            asked = setup;
            return Folder() + "other.csv";
        });
        QTest::mouseClick(CheckWindow()->ChooseButton, Qt::LeftButton);
        QCOMPARE(asked.directory, Mainform->OpenDialog1.directory);
        QCOMPARE(asked.nameFilters, Mainform->OpenDialog1.nameFilters);
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 1);
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("問題 1 問 / 読み飛ばし 0 行"));
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "足し算.csv"); // checking a file does not choose it

        CheckWindow()->CheckFile(Folder() + "missing.csv");
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 0);
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("読み込めません: ファイルが見つかりません"));

        // A file without a problem: Start refuses it, and the window says so as pikuno --check does.
        WriteFile("blank.csv", "\r\n\r\n");
        CheckWindow()->CheckFile(Folder() + "blank.csv");
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(CheckWindow()->SummaryLabel->text(),
            QString("問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません"));
        QVERIFY(m_messages.empty());
    }

    void checkWindowListsTheFirstLinesOfAHugeFileAndCountsThemAll()
    {
        std::string bytes;
        for (int i = 0; i < 12'000; ++i)
            bytes += i % 2 == 0 ? "1,+,1\r\n" : "1,+,x\r\n";
        WriteFile("big.csv", bytes);
        CheckWindow()->CheckFile(Folder() + "big.csv");
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 10'000);
        QCOMPARE(TestHooks::LineTexts(*CheckWindow(), 9'999)[1], QString("10000"));
        QCOMPARE(CheckWindow()->SummaryLabel->text(),
            QString("問題 500 問 / 読み飛ばし 11500 行（最初の 10000 行を表示。全部で 12000 行）"));
    }

    void longWorkShowsProgressAfterAMomentAndCancels()
    {
        QWidget window;
        window.show();
        ProgressDialogWatch shown;
        bool finished = false;
        std::atomic<bool> started { false };
        std::atomic<bool> stopped { false };
        // Work that goes on until it is cancelled, reporting how far it has come.
        const auto untilCancelled = [&started, &stopped](std::uint64_t done, std::uint64_t total) {
            return [&started, &stopped, done, total](const BackgroundJob::Progress& progress) {
                started = true;
                while (progress(done, total))
                    std::this_thread::yield();
                stopped = true;
            };
        };
        {
            BackgroundJob job(&window);
            job.Start("…", untilCancelled(1, 2), [&finished] { finished = true; });
            QTRY_COMPARE(shown.Count(), 1);
            QProgressDialog* dialog = shown.Last();
            QTRY_COMPARE(dialog->value(), 500);
            // Above the stay-on-top windows, and modal for the whole program, as every box is.
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); // 中止
            QVERIFY2(!job.Running(), "the window lets go of the work at once");
            QTRY_VERIFY(stopped); // and the work is told to stop
            QVERIFY(!finished);

            // A short job finishes within the moment: its dialog never shows.
            job.Start(
                "…", [](const BackgroundJob::Progress& progress) { progress(1, 2); }, [&finished] { finished = true; });
            QTRY_VERIFY(finished);
            QCOMPARE(shown.Count(), 1);
        }
        // A window closed in the middle of a job lets go of the work, which is told to stop.
        started = false;
        stopped = false;
        finished = false;
        {
            BackgroundJob job(&window);
            job.Start("…", untilCancelled(0, 1), [&finished] { finished = true; });
            QTRY_VERIFY(started);
        }
        QTRY_VERIFY(stopped);
        QCoreApplication::processEvents();
        QVERIFY(!finished);
    }

    // Work that throws and a finishing step that throws: either reaches the window as the standard
    // error report, and the window goes on; the next job runs and finishes.
    void aJobThatThrowsReportsTheErrorAndTheNextJobRuns_data()
    {
        QTest::addColumn<bool>("inWork");
        QTest::newRow("the work throws") << true;
        QTest::newRow("the finishing step throws") << false;
    }

    void aJobThatThrowsReportsTheErrorAndTheNextJobRuns()
    {
        QFETCH(bool, inWork);
        QWidget window;
        window.show();
        BackgroundJob job(&window);
        QSignalSpy failed(&job, &BackgroundJob::failed);
        int finished = 0;
        job.Start(
            "…",
            [inWork](const BackgroundJob::Progress&) {
                if (inWork)
                    throw std::runtime_error("読めません: 変換できない文字があります");
            },
            [inWork, &finished] {
                ++finished;
                if (!inWork)
                    throw std::runtime_error("読めません: 変換できない文字があります");
            });
        QTRY_VERIFY(!job.Running());
        QCOMPARE(finished, inWork ? 0 : 1); // work that failed has nothing to finish
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        QCOMPARE(m_messages[0].text, QString("読めません: 変換できない文字があります."));
        QCOMPARE(failed.count(), 1); // so that the window does not go on saying it is reading

        job.Start(
            "…", [](const BackgroundJob::Progress& progress) { progress(1, 1); }, [&finished] { finished += 10; });
        QTRY_VERIFY(!job.Running());
        QCOMPARE(finished, inWork ? 10 : 11);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(failed.count(), 1);
    }

    void chartComesFromItsModule_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("chart");
        QTest::newRow("module beside the program") << QString(PIKUNO_PROGRAM_DIR) << true;
        QTest::newRow("no module") << QString() << false;
    }

    void chartComesFromItsModule()
    {
        QFETCH(QString, folder);
        QFETCH(bool, chart);
        TestHooks::LookForRunChartIn(folder);
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.5" }));
        Open();
        OpenRecords();
        TestHooks::LookForRunChartIn({});
        QCOMPARE(dynamic_cast<RunChart*>(RecordsWindow()->ChartView) != nullptr, chart);
        if (!chart) // the rest of the window works without it
            QVERIFY(qobject_cast<QLabel*>(RecordsWindow()->ChartView)->text().contains("pikuno-chart.so"));
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 1);
    }

    void recordsWindowListsTheRunsNewestFirstWithTheirFigures()
    {
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.5", "5-5 × 4.0", "2+8 ○ 1.0" }));
        WriteFile("kekka20240310090000.csv", ResultsFile({ "3+4 ○ 1.5", "5-5 ○ 2.0" }));
        WriteFile("kekka20240310090000_2.csv", ResultsFile({}));
        WriteFile("kekka20240311100000.csv", "name,score\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        OpenRecords();
        QCOMPARE(RunRows(),
            QStringList({
                "2024/03/11 10:00:00||||||読めません：結果ファイルの見出し（回数,問題,答え,結果,時間）がありません（"
                "kekka20240311100000.csv）",
                "2024/03/10 09:00:00 (2)|0|0|-|-|0.0|",
                "2024/03/10 09:00:00|2|2|100%|1.8|3.5|",
                "2024/03/09 14:05:07|3|2|67%|2.5|7.5|",
            }));
        // Every readable run is selected at first.
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(3));
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 3 回：問題 5 問、1回で正解 4 問（80%）、中央値 2.0 秒、合計 11.0 秒"));
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 2); // the run without answers has no point
        QCOMPARE(TestHooks::MedianPoints(*RecordsWindow()).last().y(), 1.75);
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 3, 4), QString("○"));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("×"));

        // One run.
        RecordsWindow()->RunList->clearSelection();
        RecordsWindow()->RunList->topLevelItem(3)->setSelected(true);
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 1 回：問題 3 問、1回で正解 2 問（67%）、中央値 2.5 秒、合計 7.5 秒"));
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 1);
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow())[0].y(), 200.0 / 3);
        QCOMPARE(TestHooks::MedianPoints(*RecordsWindow())[0].y(), 2.5);
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("×"));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 1, 1), QString());
        // The unreadable file cannot be selected.
        RecordsWindow()->RunList->topLevelItem(0)->setSelected(true);
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(1));
        // A range: the newer runs only, where 5-5 went right.
        RecordsWindow()->RunList->clearSelection();
        for (int i : { 1, 2 })
            RecordsWindow()->RunList->topLevelItem(i)->setSelected(true);
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(2));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("○"));

        // A run made while the window is open shows when it is read again.
        WriteFile("kekka20240312100000.csv", ResultsFile({ "1+1 ○ 1.0" }));
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(RunRows().size(), 5);
        QVERIFY(RunRows()[0].startsWith("2024/03/12 10:00:00|1|1|100%"));
    }

    void factGridsColourMarkAndExplainEachCell()
    {
        // Median 2.0 s: 9+1 at 5.0 s is slow.
        WriteFile("kekka20240309140507.csv",
            ResultsFile({ "3+4 ○ 2.0", "9+1 ○ 5.0", "6-2 × 1.0", "3+4 ○ 1.0", "12-5 ○ 2.0", "30-25 ○ 2.0" }));
        Open();
        OpenRecords();
        FactGrid* add = RecordsWindow()->AdditionGrid;
        FactGrid* sub = RecordsWindow()->SubtractionGrid;
        QCOMPARE(TestHooks::Mark(*add, 3, 4) + TestHooks::Mark(*add, 9, 1) + TestHooks::Mark(*sub, 6, 2)
                + TestHooks::Mark(*add, 0, 0),
            QString("○△×"));
        const QColor fast = TestHooks::Colour(*add, 3, 4);
        const QColor slow = TestHooks::Colour(*add, 9, 1);
        const QColor missed = TestHooks::Colour(*sub, 6, 2);
        const QColor none = TestHooks::Colour(*add, 0, 0);
        QCOMPARE(QSet<QRgb>({ fast.rgb(), slow.rgb(), missed.rgb(), none.rgb() }).size(), 4);
        // Blue, orange, dark grey: told apart by lightness as well as hue.
        QVERIFY(fast.blue() > fast.red() && slow.red() > slow.blue());
        QVERIFY(missed.lightness() < 80 && qAbs(fast.lightness() - slow.lightness()) > 20);
        QCOMPARE(add->ToolTip(3, 4),
            QString("3+4：2 回（1回で正解 2、うち時間がかかった 0、まちがえた 0）\n平均 1.5 秒、いちばん長い 2.0 秒"));
        QCOMPARE(add->ToolTip(0, 0), QString("0+0：まだ出ていません"));
        // 12-5 widens the subtraction grid to 13 numbers; 30-25 lies beyond what it shows.
        QCOMPARE(TestHooks::Extent(*add), 11);
        QCOMPARE(TestHooks::Extent(*sub), 13);
        QCOMPARE(TestHooks::Mark(*sub, 12, 5), QString("○"));
        QVERIFY(sub->sizeHint().width() > add->sizeHint().width());
    }

    void practiseTheMissesSetsTheProblemFileAndStartAsksThem()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        WriteFile("kekka20240308100000.csv", ResultsFile({ "3+4 × 2.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        WriteFile("kekka20240309100000.csv", ResultsFile({ "1+1 ○ 1.0", "9-4 × 1.0", "2+6 ○ 9.0", "3+4 × 1.0" }));
        Open();
        OpenRecords();
        QStringList proposals;
        SaveAsProposed(&proposals);
        RecordsWindow()->ShuffleBox->setChecked(false);
        QSignalSpy made(RecordsWindow(), &TRecordsForm::problemFileMade);
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        const QString path = Folder() + "まちがい20240309.csv";
        QCOMPARE(proposals, QStringList({ path }));
        QCOMPARE(made.count(), 1);
        QCOMPARE(QString::fromStdString(ReadBytes(ToStd(path))), QString("3,+,4\r\n9,-,4\r\n2,+,6\r\n"));
        QCOMPARE(QString::fromStdString(user.problemFile), path);
        QCOMPARE(Mainform->StatusPanel1->text(), path);
        QCOMPARE(DrillOfStart(), QStringList({ "3+4=", "9-4=", "2+6=" }));

        // The next proposal is a name not taken; a name that is taken is replaced only when the
        // user says so.
        RecordsWindow()->ShuffleBox->setChecked(true);
        proposals.clear();
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(proposals, QStringList({ Folder() + "まちがい20240309_2.csv" }));
        QStringList drill = DrillOfStart();
        drill.sort();
        QCOMPARE(drill, QStringList({ "2+6=", "3+4=", "9-4=" }));

        WriteFile("mine.csv", "5,+,5\r\n");
        TestHooks::AnswerSaveDialogs([this](const SaveDialogSetup&) { return Folder() + "mine.csv"; });
        TestHooks::AnswerQuestions([](const QString&) { return false; });
        m_messages.clear();
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("question"));
        QCOMPARE(m_messages[0].text, Folder() + "mine.csv はもうあります。置き換えますか？");
        QCOMPARE(ReadBytes(m_dir->File("mine.csv")), std::string("5,+,5\r\n"));
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "まちがい20240309_2.csv");
        TestHooks::AnswerQuestions([](const QString&) { return true; });
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(ReadBytes(m_dir->File("mine.csv")).size(), std::string("3,+,4\r\n9,-,4\r\n2,+,6\r\n").size());
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "mine.csv");

        // A cancelled dialog changes nothing.
        TestHooks::AnswerSaveDialogs([](const SaveDialogSetup&) { return std::nullopt; });
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "mine.csv");
    }

    void practiseWithNothingToPractiseSaysSo()
    {
        WriteFile("kekka20240309100000.csv", ResultsFile({ "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        Open();
        OpenRecords();
        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QVERIFY(proposals.isEmpty());
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text, QString("選んだ記録には、まちがえた問題も時間がかかった問題もありません。"));
    }

    void aDrillOfAChosenRangeBecomesTheProblemFile()
    {
        Open();
        OpenRecords();
        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(DrillWindow()->isVisible());
        DrillWindow()->AdditionBox->setChecked(false);
        DrillWindow()->SubtractionBox->setChecked(true);
        DrillWindow()->LowSpin->setValue(2);
        DrillWindow()->HighSpin->setValue(6);
        DrillWindow()->LargestSpin->setValue(3);
        DrillWindow()->WithoutZeroBox->setChecked(true);
        DrillWindow()->ShuffleBox->setChecked(false);
        // 3-2 4-2 4-3 5-2 5-3 5-4 6-3 6-4 6-5
        QCOMPARE(DrillWindow()->CountLabel->text(), QString("9 問"));
        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(DrillWindow()->SaveButton, Qt::LeftButton);
        const QString path = Folder() + "もんだい20240309.csv";
        QCOMPARE(proposals, QStringList({ path }));
        QCOMPARE(Mainform->StatusPanel1->text(), path);
        QCOMPARE(
            DrillOfStart(), QStringList({ "3-2=", "4-2=", "4-3=", "5-2=", "5-3=", "5-4=", "6-3=", "6-4=", "6-5=" }));

        DrillWindow()->SubtractionBox->setChecked(false);
        QCOMPARE(DrillWindow()->CountLabel->text(), QString("0 問"));
        QVERIFY(!DrillWindow()->SaveButton->isEnabled());
    }

    // Each teacher's window stays above the window that opened it, and so does the progress of its
    // long work: that window is its transient parent.
    void teacherWindowsStayAboveTheWindowThatOpenedThem()
    {
        const auto ownerOf = [](const QWidget* window) -> QWindow* {
            return window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
        };
        Open();
        Mainform->Check1->trigger();
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        OpenRecords();
        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(CheckWindow()->isVisible() && DrillWindow()->isVisible());
        QCOMPARE(ownerOf(CheckWindow()), Mainform->windowHandle());
        QCOMPARE(ownerOf(RecordsWindow()), Mainform->windowHandle());
        QCOMPARE(ownerOf(DrillWindow()), RecordsWindow()->windowHandle());

        ProgressDialogWatch shown;
        BackgroundJob job(RecordsWindow());
        std::atomic<bool> release { false };
        job.Start(
            "…",
            [&release](const BackgroundJob::Progress& progress) {
                while (!release && progress(1, 2))
                    std::this_thread::yield();
            },
            [] {});
        QTRY_COMPARE(shown.Count(), 1);
        QCOMPARE(ownerOf(shown.Last()), RecordsWindow()->windowHandle());
        release = true;
        QTRY_VERIFY(!job.Running());
    }

    // Start-up makes none of the teacher's windows; each is made once, when first asked for, and the
    // notation and the teardown reach the ones made, and make none.
    void teacherWindowsAreMadeWhenFirstAskedFor()
    {
        const auto made = [] {
            QStringList names;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<TCheckForm*>(window) || qobject_cast<TRecordsForm*>(window)
                    || qobject_cast<TDrillForm*>(window))
                    names << window->objectName();
            names.sort();
            return names;
        };
        Open();
        ApplyNotation(true);
        QCOMPARE(made(), QStringList());
        OpenRecords();
        QCOMPARE(made(), QStringList({ "RecordsForm" }));
        const QPointer<TRecordsForm> records = RecordsWindow();
        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(DrillWindow()->isVisible());
        QCOMPARE(RecordsWindow(), records.data());
        QCOMPARE(made(), QStringList({ "DrillForm", "RecordsForm" }));
        ApplyNotation(true);
        QCOMPARE(RecordsWindow()->windowTitle(), QString("これまでの記録"));
        QCOMPARE(DrillWindow()->windowTitle(), QString("問題ファイルを作る"));
        QCOMPARE(made(), QStringList({ "DrillForm", "RecordsForm" }));
        DestroyWindows();
        QVERIFY(records.isNull());
        QCOMPARE(made(), QStringList());
    }

    void teacherWindowsFollowTheNotation()
    {
        WriteFile("pikuno.ini", "[Setting]\r\nkanji=1\r\n");
        Open();
        QCOMPARE(CheckWindow()->windowTitle(), QString("問題ファイルのチェック"));
        QCOMPARE(RecordsWindow()->windowTitle(), QString("これまでの記録"));
        QCOMPARE(RecordsWindow()->RunList->headerItem()->text(1), QString("問題"));
        QCOMPARE(DrillWindow()->windowTitle(), QString("問題ファイルを作る"));
        QCOMPARE(DrillWindow()->AdditionBox->text(), QString("足し算(&A)"));
        ApplyNotation(false);
        QCOMPARE(CheckWindow()->windowTitle(), QString("もんだいファイルのチェック"));
        QCOMPARE(RecordsWindow()->windowTitle(), QString("これまでの きろく"));
        QCOMPARE(RecordsWindow()->RunList->headerItem()->text(1), QString("もんだい"));
        QCOMPARE(DrillWindow()->SubtractionBox->text(), QString("ひきざん(&S)"));
        QCOMPARE(RecordsWindow()->LegendLabel->text(),
            QString("あお ○ 1かいで せいかい　だいだい △ 1かいで せいかい（じかんが かかった）　はい × まちがえた"));
    }
};

QTEST_MAIN(tst_desk)
#include "tst_desk.moc"
