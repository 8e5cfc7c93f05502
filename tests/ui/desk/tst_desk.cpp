// The teacher's windows, offscreen: the problem-file check, the records of the runs, the drill of
// the misses and the drill of a chosen range.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RunChart.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/pupil/NamePicker.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

// Drives the check, records, drill and class windows with real clicks, keys and menu actions, and
// compares what they show with texts, counts and colours worked out by hand. A test writes its
// files into a temporary folder, opens the program on it where it needs to, and triggers a window.
// Checking and reading go on in the background after a window is shown, so results are looked at
// only once a QTRY wait has seen the work end. File dialogs and questions are answered by hooks
// set beforehand, and the boxes shown gather in m_messages, which a test clears before it counts
// anew. The fixture makes the windows before each test and removes them after it, so no test
// builds on another's state.
class tst_desk : public QObject, WindowsFixture {
    Q_OBJECT

private:
    // Every text of a window as its user reads it: the title, the labels, buttons and boxes, the
    // choices of a combo box, the heads of its lists and tables.
    static QStringList TextsOf(const QWidget* window)
    {
        // findChildren goes down through all descendants and takes hidden widgets too, so a window
        // can be read without being shown. The order follows the widget tree, which lets two
        // readings of one window be compared as whole lists.
        QStringList texts { window->windowTitle() };
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            texts << button->text();
        for (const QComboBox* box : window->findChildren<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
        // Only the heads are taken, not the rows: pupils' names and file contents are data and
        // would say nothing about the notation.
        for (const QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
            for (int c = 0; c < tree->columnCount(); ++c)
                texts << tree->headerItem()->text(c);
        }
        for (const QTableView* table : window->findChildren<QTableView*>()) {
            for (int c = 0; c < table->model()->columnCount(); ++c)
                texts << table->model()->headerData(c, Qt::Horizontal).toString();
        }
        // Widgets without a caption give empty strings, which carry no text to compare.
        texts.removeAll(QString());
        return texts;
    }
    static QWidget* ShownPicker()
    {
        // The picker is looked for by type among the top-level widgets. One that exists but is
        // hidden does not count, and null is returned then, so a caller can poll until it appears.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TNamePicker*>(w) != nullptr && w->isVisible())
                return w;
        }
        return nullptr;
    }
    QStringList RunRows() const
    {
        // One string for each row, its columns joined by bars. An empty column still leaves its
        // bar, so a run without figures reads "2024/03/10 09:00:00 (2)||||||" and then its note:
        // seven columns, six bars.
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
        // The window is visible before its files are read. The second check runs the event loop
        // until reading ends; without it a caller would look at a list not yet filled.
        Mainform->Records1->trigger();
        QVERIFY(RecordsWindow()->isVisible());
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }
    // The problems Start asks, one after the other, answered at once: "3+4=".
    QStringList DrillOfStart()
    {
        // An empty result means that Start was disabled, which a test sees as a list that differs
        // from the one it expects.
        QStringList asked;
        if (!Mainform->Button11->isEnabled())
            return asked;
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        // Button12 is enabled as long as a drill runs, so it ends the loop. The question is noted
        // before the key is clicked, because the click moves on to the next one. As the key
        // clicked is the right answer, each problem is asked once.
        while (Mainform->Button12->isEnabled()) {
            asked << Mainform->Label2->text();
            QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
        }
        return asked;
    }

private slots:
    // Runs once, before the first test. The expected texts below are Japanese, so the application
    // has to be set up for them before any window is made.
    void initTestCase() { UseJapaneseTexts(*qApp); }

    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with new windows.
    void init() { MakeWindows(); }
    // Called after each test or row, also when a check in it has failed and returned early.
    void cleanup() { RemoveWindows(); }

    void menusHaveKanjiCaptionsWithAccessKeys()
    {
        // A separator has no caption of its own, so it is written as "-"; that way its place in
        // the menu is compared too. The access key stands in brackets after the caption, as is
        // usual in Japanese menus, since kanji cannot serve as one.
        QStringList file;
        for (QAction* a : Mainform->File1->actions())
            file << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(file,
            QStringList({ "問題の読み込み(&R)...", "問題ファイルのチェック(&C)...", "これまでの記録(&K)...", "-",
                "終了(&X)" }));
    }

    // The characters the hints are about stand out in the line, on the light desktop and the dark one,
    // selected or not: a full-width digit, a trailing blank. Tab leaves the table for the next button.
    void checkWindowMarksWhatLooksRightButIsNot_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::newRow("light") << false << false;
        QTest::newRow("light, selected") << false << true;
        QTest::newRow("dark") << true << false;
    }
    void checkWindowMarksWhatLooksRightButIsNot()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        // Row 0 has two full-width digits, row 1 a blank after the 4, and row 2 is the same
        // problem as row 1 without the blank. Rows 1 and 2 thus differ only in what is to be
        // marked.
        WriteFile("足し算.csv", Utf8ToCp932("５,+,２\r\n3,+,4 \r\n3,+,4\r\n").value());
        Open();
        // The colours are set on the window and reach the table by palette inheritance. They have
        // to be in place before the table is painted and before the expected background is read
        // from it below.
        if (dark) {
            QPalette palette = CheckWindow()->palette();
            palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
            palette.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
            CheckWindow()->setPalette(palette);
        }
        Mainform->Check1->trigger();
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QTableView* list = CheckWindow()->LineList;
        // Selecting row 1 puts the highlight colour behind its text in place of the skipped line's
        // orange, so the mark has to be told from another background.
        if (selected)
            list->selectRow(1);
        // How many pixels of a line's text have the mark's colour on the row's background.
        const auto marked = [list](int row) {
            // Column 2 holds the line's text. Only this cell is painted into the image, so marks
            // in other columns or rows cannot add to the count.
            const QRect cell = list->visualRect(list->model()->index(row, 2));
            const QImage image = list->viewport()->grab(cell).toImage();
            const bool isSelected = list->selectionModel()->isRowSelected(row, {});
            // Selection comes first, as it covers the orange of a skipped line. Rows 0 and 1 are
            // skipped lines and row 2 is a good one on the table's base colour. A new line in the
            // file above would have to keep to this order.
            const QColor background = isSelected ? list->palette().color(QPalette::Active, QPalette::Highlight)
                : row < 2                        ? QColor(255, 214, 153) // a skipped line's
                                                 : list->palette().color(QPalette::Base);
            // The mark's colour depends on the background, so it is worked out anew for each row.
            // Pixels must match it exactly; blended edges of the glyphs do not count.
            const QRgb mark = CheckMarkFill(background).rgb();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == mark ? 1 : 0;
            return count;
        };
        // Two digits must give more than 200 pixels, 100 for each. The blank is half as wide as a
        // full-width digit, hence the lower bound of 50 in the next check.
        QVERIFY2(marked(0) > 2 * 100, "two full-width digits boxed");
        QVERIFY2(marked(1) > 50, "the trailing blank boxed");
        QCOMPARE(marked(2), 0);
        QCOMPARE(TestHooks::LineTexts(*CheckWindow(), 1)[2], QString("3,+,4 ")); // the text as it stands
        // These backgrounds are checked in each data row whatever its palette: the orange of a
        // skipped line, the white of a light table and the grey the dark row sets as its base.
        for (const QColor& background : { QColor(255, 214, 153), QColor(Qt::white), QColor(0x24, 0x24, 0x24) })
            QVERIFY(ContrastRatio(CheckMarkFill(background), background) >= kGraphicsContrast);

        // A QTableView by itself uses Tab to go from cell to cell, which would hold a keyboard
        // user in a long list. Here one Tab must reach the close button. The cast gives QCOMPARE
        // the same type on both sides.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(CheckWindow()->CloseButton));
    }

    void checkWindowListsTheLinesWithTheirVerdicts()
    {
        // One line for each verdict: good, full-width digit, empty, answer too large, good, wrong
        // sign, the Ctrl-Z mark, and a good problem after it. The escape \x1A takes in all hex
        // digits that follow, so a digit must not come right after it; here \r ends it.
        WriteFile(
            "足し算.csv", Utf8ToCp932("1,+,1\r\n１,+,2\r\n\r\n9,+,5\r\n2,+,2\r\n4,x,4\r\n\x1A\r\n3,+,3\r\n").value());
        WriteFile("other.csv", "5,-,5\r\n");
        Open();
        Mainform->Check1->trigger();
        QVERIFY(CheckWindow()->isVisible());
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(CheckWindow()->FileLabel->text(), Folder() + "足し算.csv");
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 8);
        // The columns are mark, line number, text and verdict. The last line would be a good
        // problem, but it stands after the Ctrl-Z and is skipped. The control character itself is
        // shown by its visible symbol.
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
        // A row stands out exactly when it has a mark in its first column. The empty line has
        // neither, since it is not a mistake.
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(TestHooks::LineTexts(*CheckWindow(), row), expected[row]);
            QCOMPARE(TestHooks::LineStandsOut(*CheckWindow(), row), !expected[row][0].isEmpty());
        }
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("問題 2 問 / 読み飛ばし 5 行"));

        // Another file, from the same dialog as the main window's.
        OpenDialogSetup asked;
        // The hook stands in for the dialog: it keeps the setup it was asked with, to be compared
        // below, and returns the chosen path. The return type is written out because the hook
        // gives an optional, whose empty value means a cancelled dialog.
        TestHooks::AnswerFileDialogs([&](const OpenDialogSetup& setup) -> std::optional<QString> {
            asked = setup;
            return Folder() + "other.csv";
        });
        QTest::mouseClick(CheckWindow()->ChooseButton, Qt::LeftButton);
        // The folder and the filters must be those of the main window's own dialog, so that both
        // offer the same files.
        QCOMPARE(asked.directory, Mainform->OpenDialog1.directory);
        QCOMPARE(asked.nameFilters, Mainform->OpenDialog1.nameFilters);
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 1);
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("問題 1 問 / 読み飛ばし 0 行"));
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "足し算.csv"); // checking a file does not choose it

        // A file that cannot be read must also empty the list. The one row of other.csv would
        // otherwise stay under a summary that speaks of a different file.
        CheckWindow()->CheckFile(Folder() + "missing.csv");
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QCOMPARE(TestHooks::LineCount(*CheckWindow()), 0);
        QCOMPARE(CheckWindow()->SummaryLabel->text(), QString("読み込めません: ファイルが見つかりません"));

        // A file without a problem: Start refuses it, and the window says so as pikuno --check does.
        WriteFile("blank.csv", "\r\n\r\n");
        CheckWindow()->CheckFile(Folder() + "blank.csv");
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        // Two empty lines give 0 problems and 0 skipped lines, so the figures alone would look
        // harmless; the added sentence tells why such a file cannot be started.
        QCOMPARE(CheckWindow()->SummaryLabel->text(),
            QString("問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません"));
        // Failures to read or to find a problem are told in the summary label, not in a message
        // box.
        QVERIFY(m_messages.empty());
    }

    void checkWindowListsTheFirstLinesOfAHugeFileAndCountsThemAll()
    {
        std::string bytes;
        // Even lines are good and odd ones are not, which makes 6000 of each. Just 500 good ones
        // are taken as problems, so the other 5500 count as skipped with the 6000 bad ones: 11500.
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
        // Made before the first job, so that no dialog can appear uncounted.
        ProgressDialogWatch shown;
        // The two flags below are atomic because the work sets them while this thread runs the
        // event loop. This one may be a plain bool only as long as the finishing step runs on the
        // test's own thread.
        bool finished = false;
        std::atomic<bool> started { false };
        std::atomic<bool> stopped { false };
        // Work that goes on until it is cancelled, reporting how far it has come.
        const auto untilCancelled = [&started, &stopped](std::uint64_t done, std::uint64_t total) {
            // The figures are copied, because the outer lambda's parameters are gone when the work
            // runs; the flags are taken by reference and outlive the jobs. Progress returns false
            // once the work is cancelled. As stopped is set after the loop, it proves that the
            // work has really left it.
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
            // The dialog comes after a delay, so its count is waited for and not checked at once.
            QTRY_COMPARE(shown.Count(), 1);
            QProgressDialog* dialog = shown.Last();
            // The work reports 1 of 2, and half of the way is 500 on the dialog's scale.
            QTRY_COMPARE(dialog->value(), 500);
            // Above the stay-on-top windows, and modal for the whole program, as every box is.
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); // 中止
            // Letting go and stopping are two things: Running() must be false straight after the
            // click, while the work may need another turn of its loop to notice. That is why this
            // is checked without waiting and the next one with it.
            QVERIFY2(!job.Running(), "the window lets go of the work at once");
            QTRY_VERIFY(stopped); // and the work is told to stop
            // A cancelled job must not call its finishing step, which would act on results that
            // are not complete.
            QVERIFY(!finished);

            // A short job finishes within the moment: its dialog never shows.
            job.Start(
                "…", [](const BackgroundJob::Progress& progress) { progress(1, 2); }, [&finished] { finished = true; });
            // The same job object takes new work after a cancel. The flag was still false here, so
            // it can only have been set by this second job.
            QTRY_VERIFY(finished);
            // Still the one dialog of the cancelled job.
            QCOMPARE(shown.Count(), 1);
        }
        // A window closed in the middle of a job lets go of the work, which is told to stop.
        started = false;
        stopped = false;
        finished = false;
        {
            // The inner block ends the job's life while its work is still going, as closing a
            // window does.
            BackgroundJob job(&window);
            job.Start("…", untilCancelled(0, 1), [&finished] { finished = true; });
            // The job must not be dropped before its work has begun: work that never ran would
            // never set stopped, and the wait after the block would fail.
            QTRY_VERIFY(started);
        }
        QTRY_VERIFY(stopped);
        // A finishing call already queued would be delivered here, so the check that follows also
        // catches one that arrives late.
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
        // The signal is counted apart from the error box: the box tells the user, the signal tells
        // the window.
        QSignalSpy failed(&job, &BackgroundJob::failed);
        int finished = 0;
        job.Start(
            "…",
            [inWork](const BackgroundJob::Progress&) {
                if (inWork)
                    throw std::runtime_error("読めません: 変換できない文字があります");
            },
            [inWork, &finished] {
                // Counted before the throw, so that a finishing step that fails still shows as
                // having run.
                ++finished;
                if (!inWork)
                    throw std::runtime_error("読めません: 変換できない文字があります");
            });
        // Running() must become false after an error too, else no further job could be started in
        // this window.
        QTRY_VERIFY(!job.Running());
        // Work that throws gives 0, as its finishing step is left out; a throwing finishing step
        // gives 1.
        QCOMPARE(finished, inWork ? 0 : 1); // work that failed has nothing to finish
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        // The report adds a full stop to the exception's own text.
        QCOMPARE(m_messages[0].text, QString("読めません: 変換できない文字があります."));
        QCOMPARE(failed.count(), 1); // so that the window does not go on saying it is reading

        // This finishing step adds 10 where the first adds 1, so the sum tells which ones ran: 0 +
        // 10 = 10 when the work threw, 1 + 10 = 11 when the finishing step did.
        job.Start(
            "…", [](const BackgroundJob::Progress& progress) { progress(1, 1); }, [&finished] { finished += 10; });
        QTRY_VERIFY(!job.Running());
        QCOMPARE(finished, inWork ? 10 : 11);
        // The second job adds neither a box nor a signal, so the first error is not reported
        // again.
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
        // Has to be set before the records window is first asked for, as the chart is looked for
        // when that window comes up.
        TestHooks::LookForRunChartIn(folder);
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.5" }));
        Open();
        OpenRecords();
        // Put back before the first check, because a check that fails returns from the test and
        // would leave the folder set for the tests after it.
        TestHooks::LookForRunChartIn({});
        QCOMPARE(dynamic_cast<RunChart*>(RecordsWindow()->ChartView) != nullptr, chart);
        if (!chart) // the rest of the window works without it
            QVERIFY(qobject_cast<QLabel*>(RecordsWindow()->ChartView)->text().contains("pikuno-chart.so"));
        // The points are worked out from the run whether or not there is a chart to draw them, so
        // both rows expect one.
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 1);
    }

    void recordsWindowListsTheRunsNewestFirstWithTheirFigures()
    {
        // A run's time is read from its file name: 20240309140507 becomes 2024/03/09 14:05:07, and
        // a suffix _2 becomes "(2)". The problem file written last must not turn up in the list,
        // while a results file with the wrong heading is listed with the reason.
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.5", "5-5 × 4.0", "2+8 ○ 1.0" }));
        WriteFile("kekka20240310090000.csv", ResultsFile({ "3+4 ○ 1.5", "5-5 ○ 2.0" }));
        WriteFile("kekka20240310090000_2.csv", ResultsFile({}));
        WriteFile("kekka20240311100000.csv", "name,score\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        OpenRecords();
        // Of two runs of the same second, the one with the higher suffix counts as newer. The
        // times 1.5 and 2.0 have the median 1.75, shown as 1.8, and the sum 3.5; 2 of 3 right is
        // shown as 67%.
        QCOMPARE(RunRows(),
            QStringList({
                "2024/03/11 10:00:00||||||読めません：結果ファイルの見出し（回数,問題,答え,結果,時間）がありません（"
                "kekka20240311100000.csv）",
                "2024/03/10 09:00:00 (2)||||||答える前に終わりました（kekka20240310090000_2.csv）",
                "2024/03/10 09:00:00|2|2|100%|1.8|3.5|",
                "2024/03/09 14:05:07|3|2|67%|2.5|7.5|",
            }));
        // Every run that counts is selected at first: not the one stopped before its first answer.
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(2));
        // The figures come from all answers of the selected runs together, not from the rows' own
        // figures: the times 1.0, 1.5, 2.0, 2.5 and 4.0 have the median 2.0 and the sum 11.0, and
        // 4 of 5 right is 80%.
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 2 回：問題 5 問、1回で正解 4 問（80%）、中央値 2.0 秒、合計 11.0 秒"));
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 2); // the run without answers has no point
        // The points run from the oldest run to the newest, the other way round from the list, and
        // keep the exact 1.75 that the list rounds to 1.8.
        QCOMPARE(TestHooks::MedianPoints(*RecordsWindow()).last().y(), 1.75);
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 3, 4), QString("○"));
        // 5-5 was missed in one run and right in the other; a single miss among the selected runs
        // is enough for the cross.
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("×"));

        // One run.
        RecordsWindow()->RunList->clearSelection();
        RecordsWindow()->RunList->topLevelItem(3)->setSelected(true);
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 1 回：問題 3 問、1回で正解 2 問（67%）、中央値 2.5 秒、合計 7.5 秒"));
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 1);
        // The chart gets the exact share, 66.67 and so on, not the rounded 67 of the list.
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow())[0].y(), 200.0 / 3);
        QCOMPARE(TestHooks::MedianPoints(*RecordsWindow())[0].y(), 2.5);
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("×"));
        // 1+1 was not asked in this run, so its cell has no mark at all, which differs from right
        // and from wrong.
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 1, 1), QString());
        // The unreadable file cannot be selected.
        RecordsWindow()->RunList->topLevelItem(0)->setSelected(true);
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(1));
        // A range: the newer runs only, where 5-5 went right.
        RecordsWindow()->RunList->clearSelection();
        for (int i : { 1, 2 })
            RecordsWindow()->RunList->topLevelItem(i)->setSelected(true);
        // Two rows are selected but one run counts: row 1 is the run that ended before its first
        // answer.
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(1));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->SubtractionGrid, 5, 5), QString("○"));

        // A run made while the window is open shows when it is read again.
        WriteFile("kekka20240312100000.csv", ResultsFile({ "1+1 ○ 1.0" }));
        // The new file is picked up by reading the folder again, which goes on in the background
        // as the first reading did, and so needs the same wait.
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
        // The four marks are joined into one string; that of 0+0, which was not asked, is empty
        // and adds nothing, so three characters are expected for four cells.
        QCOMPARE(TestHooks::Mark(*add, 3, 4) + TestHooks::Mark(*add, 9, 1) + TestHooks::Mark(*sub, 6, 2)
                + TestHooks::Mark(*add, 0, 0),
            QString("○△×"));
        const QColor fast = TestHooks::Colour(*add, 3, 4);
        const QColor slow = TestHooks::Colour(*add, 9, 1);
        const QColor missed = TestHooks::Colour(*sub, 6, 2);
        const QColor none = TestHooks::Colour(*add, 0, 0);
        // As a set drops equal values, a size of 4 means that no two states share a colour.
        QCOMPARE(QSet<QRgb>({ fast.rgb(), slow.rgb(), missed.rgb(), none.rgb() }).size(), 4);
        // Blue, orange, dark grey: told apart by lightness as well as hue.
        QVERIFY(fast.blue() > fast.red() && slow.red() > slow.blue());
        QVERIFY(missed.lightness() < 80 && qAbs(fast.lightness() - slow.lightness()) > 20);
        // The two answers to 3+4 took 2.0 and 1.0 s: a mean of 1.5 and a longest of 2.0. Both were
        // right and neither slow, hence 2, 0 and 0.
        QCOMPARE(add->ToolTip(3, 4),
            QString("3+4：2 回（1回で正解 2、うち時間がかかった 0、まちがえた 0）\n平均 1.5 秒、いちばん長い 2.0 秒"));
        QCOMPARE(add->ToolTip(0, 0), QString("0+0：まだ出ていません"));
        // 12-5 widens the subtraction grid to 13 numbers; 30-25 lies beyond what it shows.
        QCOMPARE(TestHooks::Extent(*add), 11);
        QCOMPARE(TestHooks::Extent(*sub), 13);
        QCOMPARE(TestHooks::Mark(*sub, 12, 5), QString("○"));
        QVERIFY(sub->sizeHint().width() > add->sizeHint().width());
    }

    // The keyboard reaches every cell of the grids: Tab brings the focus there, the keys move it from
    // cell to cell, and each cell shows and tells what a hover shows; assistive tools read the grid as
    // a table whose cells are named by their facts.
    void factGridsAreReadByKeyboardAndAssistiveTools_data()
    {
        // Each letter is one key press. Rows of the grid are the left number and columns the right
        // one, so "rrrrddd" goes four columns right and three rows down, to 3+4. Capital letters
        // are the same keys with Ctrl and go to the first or last cell of the whole grid.
        QTest::addColumn<QString>(
            "keys"); // from the first cell: r(ight) l(eft) u(p) d(own) h(ome) e(nd), H E with Ctrl
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("where it starts") << "" << 0 << 0;
        QTest::newRow("to 3+4") << "rrrrddd" << 3 << 4;
        QTest::newRow("not past the first column or row") << "lu" << 0 << 0;
        QTest::newRow("the end of a row") << "ddde" << 3 << 10;
        QTest::newRow("not past the last column") << "er" << 0 << 10;
        QTest::newRow("the last cell") << "E" << 10 << 10;
        QTest::newRow("not past the last row") << "Ed" << 10 << 10;
        QTest::newRow("the start of a row") << "Eh" << 10 << 0;
        QTest::newRow("the first cell again") << "EH" << 0 << 0;
    }
    void factGridsAreReadByKeyboardAndAssistiveTools()
    {
        QFETCH(QString, keys);
        QFETCH(int, left);
        QFETCH(int, right);
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.0", "9+1 ○ 5.0", "6-2 × 1.0", "3+4 ○ 1.0" }));
        Open();
        OpenRecords();
        FactGrid* add = RecordsWindow()->AdditionGrid;
        RecordsWindow()->RunList->setFocus();
        // Tab goes from the list to the grid through whatever lies between. The limit of 10 makes
        // a grid that Tab cannot reach fail at the check below instead of looping for ever.
        for (int i = 0; i < 10 && QApplication::focusWidget() != add; ++i) {
            // As a keyboard does: the key goes up where the focus has gone.
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(add));
        for (const QChar key : keys) {
            const char k = key.toLatin1();
            // The last branch takes every letter not named before it, so "e" and "E" both become
            // End; the modifier added below tells them apart.
            const Qt::Key code = k == 'r' ? Qt::Key_Right
                : k == 'l'                ? Qt::Key_Left
                : k == 'u'                ? Qt::Key_Up
                : k == 'd'                ? Qt::Key_Down
                : k == 'h' || k == 'H'    ? Qt::Key_Home
                                          : Qt::Key_End;
            QTest::keyClick(add, code, k == 'H' || k == 'E' ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(add->Current(), std::pair(left, right));
        // What a hover would show, where the cell is.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), add->ToolTip(left, right));

        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(add);
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->text(QAccessible::Name), QString("足し算"));
        QAccessibleTableInterface* table = grid->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 11);
        QCOMPARE(table->columnCount(), 11);
        // Each cell is a child of the grid: 11 rows of 11.
        QCOMPARE(grid->childCount(), 121);
        QAccessibleInterface* cell = table->cellAt(left, right);
        // Compared as pointers, here and below: the grid must hand out one and the same object for
        // a cell, whichever way it is asked for.
        QCOMPARE(grid->focusChild(), cell);
        QVERIFY(cell->state().focused);
        // Children are numbered row by row, so 3+4 is child 3 * 11 + 4 = 37. Both directions are
        // checked, from cell to number and back.
        QCOMPARE(grid->indexOfChild(cell), left * 11 + right);
        QCOMPARE(grid->child(left * 11 + right), cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), left);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), right);
        QCOMPARE(cell->text(QAccessible::Description), add->ToolTip(left, right));
        // Accessible rectangles are in screen coordinates while CellRect is in the grid's own,
        // hence the mapping. childAt takes a screen point as well, so the cell's centre must lead
        // back to the cell.
        QCOMPARE(cell->rect().center(), add->mapToGlobal(add->CellRect(left, right).center()));
        QCOMPARE(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        // Every cell is named by its fact and its mark.
        QCOMPARE(table->cellAt(3, 4)->text(QAccessible::Name), QString("3+4 ○"));
        QCOMPARE(table->cellAt(9, 1)->text(QAccessible::Name), QString("9+1 △"));
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QString("0+0"));
        QCOMPARE(RecordsWindow()->SubtractionGrid->CellName(6, 2), QString("6-2 ×"));
        // The rows end at 10. A row past the end gives null, not the nearest cell.
        QVERIFY(table->cellAt(11, 0) == nullptr);
    }

    void practiseTheMissesSetsTheProblemFileAndStartAsksThem()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        // 3+4 is missed in both runs but must stand in the drill once. 9-4 is missed once, and 2+6
        // is right but slow, at 9.0 s where the median is 1.0. 1+1 and 2+2 are right and quick and
        // stay out.
        WriteFile("kekka20240308100000.csv", ResultsFile({ "3+4 × 2.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        WriteFile("kekka20240309100000.csv", ResultsFile({ "1+1 ○ 1.0", "9-4 × 1.0", "2+6 ○ 9.0", "3+4 × 1.0" }));
        Open();
        OpenRecords();
        QStringList proposals;
        SaveAsProposed(&proposals);
        // Without shuffling the file has a fixed order, so its bytes can be compared as a whole.
        RecordsWindow()->ShuffleBox->setChecked(false);
        QSignalSpy made(RecordsWindow(), &TRecordsForm::problemFileMade);
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        const QString path = Folder() + "まちがい20240309.csv";
        QCOMPARE(proposals, QStringList({ path }));
        QCOMPARE(made.count(), 1);
        QCOMPARE(QString::fromStdString(ReadBytes(ToStd(path))), QString("3,+,4\r\n9,-,4\r\n2,+,6\r\n"));
        // The file must be in use and not merely saved: both the user's setting and the status
        // panel have to name it.
        QCOMPARE(QString::fromStdString(user.problemFile), path);
        QCOMPARE(Mainform->StatusPanel1->text(), path);
        // Where it went, once it is the problem file in use; the records window stays.
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(
            m_messages[0].text, "問題ファイルを保存しました。次のスタートから、この問題が出ます。\n" + path + "\n3 問");
        QVERIFY(RecordsWindow()->isVisible());
        // Cleared so that the next count sees only the boxes that come after it.
        m_messages.clear();
        QCOMPARE(DrillOfStart(), QStringList({ "3+4=", "9-4=", "2+6=" }));

        // The next proposal is a name not taken; a name that is taken is replaced only when the
        // user says so.
        RecordsWindow()->ShuffleBox->setChecked(true);
        proposals.clear();
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(proposals, QStringList({ Folder() + "まちがい20240309_2.csv" }));
        // Shuffled now, so the questions are sorted before they are compared; what matters is that
        // the same three are asked.
        QStringList drill = DrillOfStart();
        drill.sort();
        QCOMPARE(drill, QStringList({ "2+6=", "3+4=", "9-4=" }));

        WriteFile("mine.csv", "5,+,5\r\n");
        // The dialog now returns a file that exists, and the question whether to replace it is
        // answered with no.
        TestHooks::AnswerSaveDialogs([this](const SaveDialogSetup&) { return Folder() + "mine.csv"; });
        TestHooks::AnswerQuestions([](const QString&) { return false; });
        m_messages.clear();
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("question"));
        QCOMPARE(m_messages[0].text, Folder() + "mine.csv はもうあります。置き換えますか？");
        // After a no, the old bytes are still there, the problem file is still the one made
        // before, and the question was the only box: nothing claims to have been saved.
        QCOMPARE(ReadBytes(m_dir->File("mine.csv")), std::string("5,+,5\r\n"));
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "まちがい20240309_2.csv");
        TestHooks::AnswerQuestions([](const QString&) { return true; });
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        // Shuffling is still on, so the order of the lines is open and only the size can be
        // compared: three lines of 7 bytes each, 21 in all.
        QCOMPARE(ReadBytes(m_dir->File("mine.csv")).size(), std::string("3,+,4\r\n9,-,4\r\n2,+,6\r\n").size());
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "mine.csv");

        // A cancelled dialog changes nothing.
        TestHooks::AnswerSaveDialogs([](const SaveDialogSetup&) { return std::nullopt; });
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "mine.csv");
    }

    void practiseWithNothingToPractiseSaysSo()
    {
        // Both answers are right and equally quick, so neither is missed nor slow against the
        // median.
        WriteFile("kekka20240309100000.csv", ResultsFile({ "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        Open();
        OpenRecords();
        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        // The message takes the place of the save dialog: nobody is asked for a file name when
        // there is nothing to put in the file.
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
        // Both numbers are taken from 2 to 6 and the answer must be 1 to 3: 6-3 is in, while 6-2
        // gives 4 and is out, and 3-3 gives 0 and is out because of the box against zero.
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
        // The box that says where it went opens the folder when asked.
        TestHooks::AnswerSavedMessages([](const QString&) { return SavedAnswer::OpenFolder; });
        QStringList opened;
        // Catches the request, so that no file manager is started by the test. The comma
        // expression notes the path and then returns true, which tells the caller that opening
        // worked.
        TestHooks::CatchOpenedDocuments([&opened](const QString& path) { return opened << path, true; });
        QTest::mouseClick(DrillWindow()->SaveButton, Qt::LeftButton);
        const QString path = Folder() + "もんだい20240309.csv";
        QCOMPARE(proposals, QStringList({ path }));
        QCOMPARE(Mainform->StatusPanel1->text(), path);
        // Saved, the maker says where and is done: it closes.
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("saved"));
        QCOMPARE(
            m_messages[0].text, "問題ファイルを保存しました。次のスタートから、この問題が出ます。\n" + path + "\n9 問");
        // The folder is opened, not the file, and without the slash that Folder() ends in.
        QCOMPARE(opened, QStringList({ Folder().chopped(1) }));
        QVERIFY(!DrillWindow()->isVisible());
        QCOMPARE(
            DrillOfStart(), QStringList({ "3-2=", "4-2=", "4-3=", "5-2=", "5-3=", "5-4=", "6-3=", "6-4=", "6-5=" }));

        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(DrillWindow()->isVisible());
        // Only this box needs clearing: the window keeps its settings between two showings, so
        // addition is still off from before. With neither kind of sum chosen there are no
        // problems, and an empty file must not be saved.
        DrillWindow()->SubtractionBox->setChecked(false);
        QCOMPARE(DrillWindow()->CountLabel->text(), QString("0 問"));
        QVERIFY(!DrillWindow()->SaveButton->isEnabled());
    }

    // Each teacher's window stays above the window that opened it, and so does the progress of its
    // long work: that window is its transient parent.
    void teacherWindowsStayAboveTheWindowThatOpenedThem()
    {
        // A widget has no window handle until its native window is made. Null is returned then, so
        // a window that was not shown fails the comparison instead of crashing the test.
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
        // The drill maker is opened from the records window and belongs to that one, not to the
        // main window.
        QCOMPARE(ownerOf(DrillWindow()), RecordsWindow()->windowHandle());

        ProgressDialogWatch shown;
        BackgroundJob job(RecordsWindow());
        std::atomic<bool> release { false };
        job.Start(
            "…",
            [&release](const BackgroundJob::Progress& progress) {
                // The work goes on until the test releases it, so the dialog is still there when
                // its owner is asked for.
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
        // Looks among the top-level widgets on purpose: RecordsWindow() and its like make a window
        // that is not there yet, and asking them would change what is being counted. The names are
        // sorted because the order of the widgets is not fixed.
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
        // Applied while none of the windows exist, to show that it does not bring them about.
        ApplyNotation(true);
        QCOMPARE(made(), QStringList());
        OpenRecords();
        QCOMPARE(made(), QStringList({ "RecordsForm" }));
        // A QPointer turns null when its object is deleted, so it can tell further down that the
        // window is really gone and not just hidden.
        const QPointer<TRecordsForm> records = RecordsWindow();
        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(DrillWindow()->isVisible());
        // Opening the drill maker from it must not have made a second records window.
        QCOMPARE(RecordsWindow(), records.data());
        QCOMPARE(made(), QStringList({ "DrillForm", "RecordsForm" }));
        ApplyNotation(true);
        QCOMPARE(RecordsWindow()->windowTitle(), QString("これまでの記録"));
        QCOMPARE(DrillWindow()->windowTitle(), QString("問題ファイルを作る"));
        QCOMPARE(made(), QStringList({ "DrillForm", "RecordsForm" }));
        // The windows are taken down here by hand to look at the result; cleanup() still runs
        // afterwards and finds them gone.
        DestroyWindows();
        QVERIFY(records.isNull());
        QCOMPARE(made(), QStringList());
    }

    // The teacher's windows speak kanji whatever the notation, which only the pupil's windows
    // follow: each of the desk's texts the same in kana and in kanji, none of them in the kana
    // notation's words, and some of them as the help names them.
    void theDeskSpeaksKanjiInEitherNotation_data()
    {
        // This name picks the branch in the test below, where a name not listed falls through to
        // the records window. The words are looked for as whole captions, so they have to be
        // written exactly as shown, with access key and dots.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("follows"); // a pupil's window, which follows the notation
        QTest::addColumn<QStringList>("words"); // some of its texts, in kana notation
        QTest::newRow("check") << "check" << false
                               << QStringList { "問題ファイルのチェック", "印", "行", "内容", "判定" };
        QTest::newRow("records of a class")
            << "records" << false
            << QStringList { "これまでの記録", "期間(&D):", "今週", "今月", "全部", "日付で選ぶ", "名前", "回数",
                   "問題", "最後の記録", "正答率", "変化", "中央値（秒）", "よくまちがえる問題", "備考", "日時",
                   "1回で正解", "合計（秒）", "順番をまぜる(&M)", "問題ファイルを作る(&N)...",
                   "数字＝まちがえたか時間がかかった人数（名前はマウスを置くと出ます）。色は出た人のうちの割合：うすい"
                   "橙 "
                   "4分の1まで、橙 半分まで、茶 半分より多い。青 ○ 出た人はみな1回で正解" };
        // With one pupil chosen the key to the colours speaks of that pupil's answers; with
        // several it counts pupils, as the row above expects.
        QTest::newRow("records of one pupil")
            << "one pupil" << false
            << QStringList { "青 ○ 1回で正解　橙 △ 1回で正解（時間がかかった）　灰 × まちがえた" };
        QTest::newRow("drill maker") << "drill" << false
                                     << QStringList { "問題ファイルを作る", "計算", "足し算(&A)", "引き算(&S)",
                                            "数の範囲(&R)", "答えの上限(&L)", "0 を使わない(&Z)" };
        QTest::newRow("class settings") << "class" << false << QStringList { "クラスの設定", "名簿(&L)", "名前(&E)" };
        QTest::newRow("main window") << "main" << true << QStringList { "もんだい", "すたーと" };
        QTest::newRow("name picker") << "picker" << true << QStringList { "なまえを えらんでね" };
    }
    void theDeskSpeaksKanjiInEitherNotation()
    {
        QFETCH(QString, window);
        QFETCH(bool, follows);
        QFETCH(QStringList, words);
        const std::string folder = m_dir->Path() + "1-1/";
        std::filesystem::create_directories(folder);
        WriteClassList(folder, { "たろう", "はなこ" });
        // Each pupil has a folder of the same name within the class folder, with one run in it, so
        // the records window has a whole class to show.
        for (const char* pupil : { "たろう", "はなこ" }) {
            std::filesystem::create_directories(folder + pupil);
            WriteBytes(folder + pupil + "/kekka20240308090000.csv", ResultsFile({ "3+4 ○ 2.5", "9-4 × 4.0" }));
        }
        // Starts the program in kana notation with a class set. It must be written before Open(),
        // which goes by these settings.
        WriteFile("pikuno.ini", "[Setting]\r\nkanji=0\r\n" + ClassSettings(folder));
        Open();
        // With a class set, the picker comes up by itself, though not at once.
        QTRY_VERIFY(ShownPicker() != nullptr);
        QWidget* shown = ShownPicker();
        if (window != "picker")
            shown->close();
        if (window == "main")
            shown = Mainform;
        else if (window == "check")
            shown = CheckWindow();
        else if (window == "drill")
            shown = DrillWindow();
        else if (window == "class")
            shown = ClassWindow();
        else if (window != "picker") {
            OpenRecords();
            QVERIFY(TestHooks::ClassShown(*RecordsWindow()));
            // Both pupils are selected at first; making one of them the current item leaves just
            // that one.
            if (window == "one pupil")
                RecordsWindow()->PupilList->setCurrentItem(RecordsWindow()->PupilList->topLevelItem(0));
            QCOMPARE(RecordsWindow()->SelectedPupils().size(), window == "one pupil" ? size_t(1) : size_t(2));
            shown = RecordsWindow();
        }
        // Read before the notation changes. The order matters: the first list must be in kana, the
        // second in kanji.
        const QStringList kana = TextsOf(shown);
        ApplyNotation(true);
        const QStringList kanji = TextsOf(shown);
        for (const QString& word : words)
            QVERIFY2(kana.contains(word), qPrintable(word + " not in: " + kana.join(" | ")));
        // A pupil's window is done here: its texts must have changed. It cannot go on to the word
        // check, as "もんだい", which is expected of the main window, is one of the words forbidden
        // there.
        if (follows) {
            QVERIFY(kana != kanji);
            return;
        }
        // Whole lists are compared, so a caption that appears, goes or moves with the notation
        // fails as well as one that is reworded.
        QCOMPARE(kanji, kana);
        // The kana notation's words, which the teacher's windows once showed.
        static const char* const kKanaWords[]
            = { "もんだい", "きろく", "じかん", "せいかい", "なまえ", "ひづけ", "きかん", "たしざん", "ひきざん",
                  "しるし", "ぎょう", "はんてい", "はんい", "めも", "かいすう", "あお ", "はい ×", "まんなか" };
        // Looks for the words anywhere within a text, so one left over inside a longer caption is
        // found too.
        for (const QString& text : kana) {
            for (const char* word : kKanaWords)
                QVERIFY2(!text.contains(QString::fromUtf8(word)), qPrintable(text));
        }
    }
};

// Provides main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT that is defined in a source file has its generated code compiled
// there.
QTEST_MAIN(tst_desk)
#include "tst_desk.moc"
