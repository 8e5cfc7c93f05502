// The records window on a class, offscreen: a row for each pupil over the period chosen, one pupil's
// own runs, the class grid of several pupils with their names on hover, the class's drill, a file
// still being written; and without a class, the window as it always was. What the window would
// report, written as a workbook for spreadsheets.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/WaitingRuns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/WorkbookReader.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/FactGrid.h"
#include "ui/handon/HandOn.h"
#include "ui/main.h"
#include "ui/platform/GuiPlatform.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

// The grids' legends, as the window shows them under the grids.
const QString kRunsLegend = QStringLiteral("青 ○ 1回で正解　橙 △ 1回で正解（時間がかかった）　灰 × まちがえた");
const QString kClassLegend
    = QStringLiteral("数字＝まちがえたか時間がかかった人数（名前はマウスを置くと出ます）。色は出た人の"
                     "うちの割合：うすい橙 4分の1まで、橙 半分まで、茶 半分より多い。青 ○ 出た人はみな1回で正解");

class tst_classview : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string m_class;

    // A results file in a pupil's folder, made an hour before now; or `age` seconds before.
    void Run(const std::string& pupil, const LocalDateTime& when, const std::string& bytes, std::int64_t age = 3600)
    {
        const std::string folder = PupilFolder(m_class, pupil);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "kekka" + ResultsStamp(when) + ".csv";
        WriteBytes(path, bytes);
        const timespec times[2] = { { static_cast<time_t>(EpochSeconds(m_platform->now) - age), 0 },
            { static_cast<time_t>(EpochSeconds(m_platform->now) - age), 0 } };
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // The columns that show, in the order they were made.
    static QStringList Rows(QTreeWidget* list)
    {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                if (!list->isColumnHidden(c))
                    texts << list->topLevelItem(i)->text(c);
            rows << texts.join('|');
        }
        return rows;
    }
    QTreeWidget* Pupils() const { return RecordsWindow()->PupilList; }
    void OpenRecords()
    {
        Mainform->Records1->trigger();
        QVERIFY(RecordsWindow()->isVisible());
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }
    void Choose(std::initializer_list<int> rows)
    {
        Pupils()->clearSelection();
        for (const int row : rows)
            Pupils()->topLevelItem(row)->setSelected(true);
    }
    void ChoosePeriod(int entry)
    {
        RecordsWindow()->PeriodBox->setCurrentIndex(entry);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }

    // On Saturday 9 March 2024 at 14:05:07, the week from Monday the 4th to Sunday the 10th.
    void MakeClass()
    {
        m_class = m_dir->Path() + "1年1組/";
        std::filesystem::create_directories(m_class);
        WriteClassList(m_class, { "佐藤", "鈴木", "高橋", "伊藤" });
        Run("佐藤", { 2024, 3, 2, 9, 0, 0 }, ResultsFile({ "7+5 × 3.0", "1+1 ○ 1.0" }));
        Run("佐藤", { 2024, 3, 4, 0, 0, 0 }, ResultsFile({ "7+5 × 2.0", "8+6 × 2.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        Run("佐藤", { 2024, 3, 8, 9, 0, 0 }, ResultsFile({ "7+5 ○ 1.0", "8+6 × 1.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        // 鈴木 has no folder yet. 高橋 takes 3+4 slowly against a median of 1.5 s, and a run of his is
        // being written now.
        Run("高橋", { 2024, 3, 1, 10, 0, 0 }, ResultsFile({ "7+5 × 2.0", "3+4 ○ 9.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        Run("高橋", { 2024, 3, 9, 14, 5, 0 }, ResultsFile({ "1+1 ○ 1.0" }) + "2,3+", 3);
        Run("伊藤", { 2024, 3, 3, 23, 59, 59 }, ResultsFile({ "7+5 ○ 1.0", "3+4 × 1.0", "1+1 ○ 1.0" }));
        // Taken off the list, and a folder that holds no results.
        Run("山田", { 2024, 3, 5, 9, 0, 0 }, ResultsFile({ "1+1 × 1.0" }));
        std::filesystem::create_directories(m_class + "ドリル");
        WriteBytes(m_class + "ドリル/まちがい20240301.csv", "1,+,1\r\n");
        WriteFile("pikuno.ini", ClassSettings(m_class));
    }

private slots:
    void initTestCase()
    {
        UseJapaneseTexts(*qApp);
        TestHooks::LookForHandOnIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
    }
    void cleanupTestCase() { TestHooks::LookForHandOnIn({}); }

    void init()
    {
        MakeWindows();
        MakeClass();
    }
    void cleanup() { RemoveWindows(); }

    // The class list's pupils in its order, with runs or none; the folder not in the list under its
    // name, marked; each row's figures over the period chosen.
    void aRowForEveryPupilOverThePeriod()
    {
        Open();
        OpenRecords();
        QVERIFY(TestHooks::ClassShown(*RecordsWindow()));
        QVERIFY(Pupils()->isVisible() && RecordsWindow()->PeriodBox->isVisible());
        // On the screen from the top, and so for the keyboard.
        QVERIFY(Pupils()->hasFocus());
        QStringList order;
        QWidget* w = RecordsWindow()->PeriodBox;
        do {
            if (QStringList({ "PeriodBox", "FromDate", "ToDate", "PupilList", "RunList", "ShuffleBox", "CloseButton" })
                    .contains(w->objectName()))
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != RecordsWindow()->PeriodBox && order.size() < 20);
        QCOMPARE(order,
            QStringList({ "PeriodBox", "FromDate", "ToDate", "PupilList", "RunList", "ShuffleBox", "CloseButton" }));
        QCOMPARE(RecordsWindow()->PeriodBox->currentText(), QString("今月"));
        const QStringList month {
            "佐藤|3|10|2024/03/08 09:00|60%|↑ +25|1.0|7+5 8+6|",
            "鈴木|0|0|-|-|-|-||",
            "高橋|1|4|2024/03/09 14:05|75%|-|1.5|7+5|書き込み中 1",
            "伊藤|1|3|2024/03/03 23:59|67%|-|1.0|3+4|",
            "山田|1|1|2024/03/05 09:00|0%|-|1.0|1+1|名簿にない",
        };
        QCOMPARE(Rows(Pupils()), month);
        // Every pupil chosen at first: the class grid, not one history.
        QCOMPARE(RecordsWindow()->SelectedPupils().size(), size_t(5));
        QVERIFY(!RecordsWindow()->RunList->isVisible() && !RecordsWindow()->ChartView->isVisible());

        ChoosePeriod(TRecordsForm::ThisWeek);
        QCOMPARE(Rows(Pupils()),
            QStringList({
                "佐藤|2|8|2024/03/08 09:00|63%|↑ +25|1.0|8+6 7+5|",
                "鈴木|0|0|-|-|-|-||",
                "高橋|0|0|2024/03/09 14:05|-|-|-||書き込み中 1",
                "伊藤|0|0|2024/03/03 23:59|-|-|-||",
                "山田|1|1|2024/03/05 09:00|0%|-|1.0|1+1|名簿にない",
            }));
        QVERIFY(!RecordsWindow()->FromDate->isEnabled());

        ChoosePeriod(TRecordsForm::AllRuns);
        QCOMPARE(Rows(Pupils()), month);

        // Days chosen, both included: the last run is the last by the end of them.
        RecordsWindow()->FromDate->setDate(QDate(2024, 3, 3));
        RecordsWindow()->ToDate->setDate(QDate(2024, 3, 1));
        ChoosePeriod(TRecordsForm::ChosenDays);
        QVERIFY(RecordsWindow()->FromDate->isEnabled() && RecordsWindow()->ToDate->isEnabled());
        QCOMPARE(Rows(Pupils()),
            QStringList({
                "佐藤|1|2|2024/03/02 09:00|50%|-|2.0|7+5|",
                "鈴木|0|0|-|-|-|-||",
                "高橋|1|4|2024/03/01 10:00|75%|-|1.5|7+5|",
                "伊藤|1|3|2024/03/03 23:59|67%|-|1.0|3+4|",
                "山田|0|0|-|-|-|-||名簿にない",
            }));
        RecordsWindow()->FromDate->setDate(QDate(2024, 3, 1));
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(Rows(Pupils())[3], QString("伊藤|0|0|-|-|-|-||"));

        QCOMPARE(Pupils()->headerItem()->text(7), QString("よくまちがえる問題"));
        QCOMPARE(RecordsWindow()->PeriodBox->currentText(), QString("日付で選ぶ"));
        QCOMPARE(RecordsWindow()->LegendLabel->text(), kClassLegend);
    }

    // A run stopped before its first answer is no run of the row, and the row says so; a pupil's folder
    // linked in from outside the class is read, and the row says where it leads.
    void aRowSaysWhatItDoesNotCount()
    {
        Run("鈴木", { 2024, 3, 8, 10, 0, 0 }, ResultsFile({}));
        TempDir elsewhere;
        std::filesystem::remove_all(m_class + "伊藤");
        std::filesystem::create_directory_symlink(elsewhere.Path(), m_class + "伊藤");
        Run("伊藤", { 2024, 3, 3, 23, 59, 59 }, ResultsFile({ "7+5 ○ 1.0", "3+4 × 1.0", "1+1 ○ 1.0" }));
        Open();
        OpenRecords();
        const QString leadsTo = QString::fromStdString(std::filesystem::canonical(elsewhere.Path()).string());
        QCOMPARE(Rows(Pupils())[1], QString("鈴木|0|0|2024/03/08 10:00|-|-|-||答える前に終わった記録 1"));
        QCOMPARE(Rows(Pupils())[3],
            "伊藤|1|3|2024/03/03 23:59|67%|-|1.0|3+4|フォルダーがクラスの外（" + leadsTo
                + "）にあり、新しい記録は書き込まれません");
        Choose({ 1 });
        QCOMPARE(RecordsWindow()->RunList->topLevelItem(0)->text(6),
            QString("答える前に終わりました（kekka20240308100000.csv）"));
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 0 回：問題 0 問、1回で正解 0 問（-）、中央値 - 秒、合計 0.0 秒"));
    }

    // The date fields show the days of the period chosen; days chosen start from the period shown.
    void theDateFieldsShowThePeriodChosen_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate saturday(2024, 3, 9);
        QTest::newRow("this week") << saturday << int(TRecordsForm::ThisWeek) << QDate(2024, 3, 4)
                                   << QDate(2024, 3, 10);
        QTest::newRow("this month") << saturday << int(TRecordsForm::ThisMonth) << QDate(2024, 3, 1)
                                    << QDate(2024, 3, 31);
        QTest::newRow("this month in a leap February")
            << QDate(2024, 2, 10) << int(TRecordsForm::ThisMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("every run: from the class's first")
            << saturday << int(TRecordsForm::AllRuns) << QDate(2024, 3, 1) << saturday;
        QTest::newRow("a week across the year's end")
            << QDate(2025, 1, 1) << int(TRecordsForm::ThisWeek) << QDate(2024, 12, 30) << QDate(2025, 1, 5);
    }
    void theDateFieldsShowThePeriodChosen()
    {
        QFETCH(QDate, today);
        QFETCH(int, entry);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        m_platform->now = { today.year(), today.month(), today.day(), 14, 5, 7 };
        Open();
        OpenRecords();
        // Days typed for another period do not stay.
        ChoosePeriod(TRecordsForm::ChosenDays);
        RecordsWindow()->FromDate->setDate(QDate(2023, 4, 1));
        RecordsWindow()->ToDate->setDate(QDate(2023, 4, 2));
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        ChoosePeriod(entry);
        QCOMPARE(RecordsWindow()->FromDate->date(), from);
        QCOMPARE(RecordsWindow()->ToDate->date(), to);
        const QStringList rows = Rows(Pupils());
        ChoosePeriod(TRecordsForm::ChosenDays);
        QCOMPARE(RecordsWindow()->FromDate->date(), from);
        QCOMPARE(RecordsWindow()->ToDate->date(), to);
        QCOMPARE(Rows(Pupils()), rows); // the days shown are the period's
    }

    // One pupil: the history of that pupil's runs in the period, as the window shows it without a
    // class; the file being written is listed as such and counts in nothing.
    void onePupilShowsTheirRuns()
    {
        Open();
        OpenRecords();
        Choose({ 0 });
        QVERIFY(RecordsWindow()->RunList->isVisible() && RecordsWindow()->ChartView->isVisible());
        QCOMPARE(Rows(RecordsWindow()->RunList),
            QStringList({ "2024/03/08 09:00:00|4|3|75%|1.0|4.0|", "2024/03/04 00:00:00|4|2|50%|1.5|6.0|",
                "2024/03/02 09:00:00|2|1|50%|2.0|4.0|" }));
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 3 回：問題 10 問、1回で正解 6 問（60%）、中央値 1.0 秒、合計 14.0 秒"));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 7, 5), QString("×"));
        QCOMPARE(TestHooks::Mark(*RecordsWindow()->AdditionGrid, 3, 4), QString());
        QCOMPARE(TestHooks::PercentPoints(*RecordsWindow()).size(), 3);
        QCOMPARE(RecordsWindow()->LegendLabel->text(), kRunsLegend);

        ChoosePeriod(TRecordsForm::ThisWeek);
        QCOMPARE(RecordsWindow()->SelectedPupils(), std::vector<std::size_t>({ 0 })); // still the one chosen
        QCOMPARE(RecordsWindow()->RunList->topLevelItemCount(), 2);

        Choose({ 2 });
        QCOMPARE(Rows(RecordsWindow()->RunList),
            QStringList({ "2024/03/09 14:05:00||||||書き込み中（kekka20240309140500.csv）" }));
        QCOMPARE(RecordsWindow()->SelectedRuns().size(), size_t(0));
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ記録 0 回：問題 0 問、1回で正解 0 問（-）、中央値 - 秒、合計 0.0 秒"));
        QVERIFY(!RecordsWindow()->PractiseButton->isEnabled());
    }

    // Several pupils: for each fact the number of them who missed it or were slow on it (each against
    // their own median), coloured by their share of those asked it, with their names on hover.
    void severalPupilsShowTheClassGrid()
    {
        Open();
        OpenRecords();
        FactGrid* add = RecordsWindow()->AdditionGrid;
        QCOMPARE(RecordsWindow()->SummaryLabel->text(),
            QString("選んだ 5 人：記録 6 回、問題 18 問、1回で正解 11 問（61%）"));
        // 7+5: 2 of the 3 asked; 3+4: both asked; 1+1: 1 of 4; 2+2: none of 2.
        QCOMPARE(TestHooks::Mark(*add, 7, 5) + TestHooks::Mark(*add, 3, 4) + TestHooks::Mark(*add, 1, 1)
                + TestHooks::Mark(*add, 2, 2) + TestHooks::Mark(*add, 0, 0),
            QString("221○"));
        QCOMPARE(TestHooks::Mark(*add, 8, 6), QString("1"));
        QCOMPARE(add->ToolTip(7, 5), QString("7+5：出た 3 人のうち 2 人\nまちがえた：佐藤、高橋"));
        QCOMPARE(add->ToolTip(3, 4), QString("3+4：出た 2 人のうち 2 人\nまちがえた：伊藤\n時間がかかった：高橋"));
        QCOMPARE(add->ToolTip(2, 2), QString("2+2：出た 2 人はみな1回で正解"));
        QCOMPARE(add->ToolTip(0, 0), QString("0+0：まだだれにも出ていません"));
        // Who missed a fact, by the keyboard and to assistive tools as well as on hover.
        add->setFocus();
        add->SetCurrent(7, 5);
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(add)->focusChild();
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), QString("7+5 2"));
        QCOMPARE(cell->text(QAccessible::Description), add->ToolTip(7, 5));
        const QColor quarter = TestHooks::Colour(*add, 1, 1);
        const QColor most = TestHooks::Colour(*add, 7, 5);
        QCOMPARE(TestHooks::Colour(*add, 3, 4), most);
        // Two pupils, 佐藤 and 山田: 1+1 is now missed by half of those asked it.
        Choose({ 0, 4 });
        QCOMPARE(TestHooks::Mark(*add, 1, 1), QString("1"));
        const QColor half = TestHooks::Colour(*add, 1, 1);
        QVERIFY(quarter.lightness() > half.lightness() && half.lightness() > most.lightness());
        QCOMPARE(TestHooks::Mark(*add, 3, 4), QString()); // neither was asked it
        QCOMPARE(RecordsWindow()->LegendLabel->text(), kClassLegend);

        // Nobody chosen: nothing to count.
        Choose({});
        QCOMPARE(TestHooks::Mark(*add, 7, 5), QString());
        QVERIFY(!RecordsWindow()->PractiseButton->isEnabled());
    }

    // The class's drill: the facts most of the pupils chosen missed or were slow on, most first.
    void practiseTheClassSelection()
    {
        Open();
        OpenRecords();
        QStringList proposals;
        SaveAsProposed(&proposals);
        RecordsWindow()->ShuffleBox->setChecked(false);
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        // Most pupils first (7+5 and 3+4 two each, more of them wrong on 7+5), then the facts' order.
        const QString path = Folder() + "まちがい20240309.csv";
        QCOMPARE(QString::fromStdString(ReadBytes(ToStd(path))), QString("7,+,5\r\n3,+,4\r\n1,+,1\r\n8,+,6\r\n"));
        QCOMPARE(proposals, QStringList({ path }));
        QCOMPARE(Mainform->StatusPanel1->text(), path); // the drill in use

        // One pupil chosen: the misses of that pupil's runs, as without a class.
        Choose({ 3 });
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(ReadBytes(ToStd(Folder() + "まちがい20240309_2.csv"))), QString("3,+,4\r\n"));

        // Pupils who missed nothing.
        ChoosePeriod(TRecordsForm::ThisWeek);
        Choose({ 1, 3 });
        QVERIFY(!RecordsWindow()->PractiseButton->isEnabled());
        QTest::mouseClick(RecordsWindow()->PractiseButton, Qt::LeftButton);
        QCOMPARE(proposals.size(), 2);
    }

    // The file that was being written counts once it is whole, has not changed for a few seconds, and
    // the records are read again; the pupils chosen stay chosen.
    void aFileBeingWrittenCountsOnceItIsWhole()
    {
        Open();
        OpenRecords();
        Choose({ 2 });
        QCOMPARE(Rows(Pupils())[2], QString("高橋|1|4|2024/03/09 14:05|75%|-|1.5|7+5|書き込み中 1"));
        Run("高橋", { 2024, 3, 9, 14, 5, 0 }, ResultsFile({ "1+1 ○ 1.0", "2+3 ○ 1.0" }), 1);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        // Whole, but another writer may add a line yet.
        QCOMPARE(Rows(Pupils())[2], QString("高橋|1|4|2024/03/09 14:05|75%|-|1.5|7+5|書き込み中 1"));
        Run("高橋", { 2024, 3, 9, 14, 5, 0 }, ResultsFile({ "1+1 ○ 1.0", "2+3 ○ 1.0" }), kBeingWrittenSeconds);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(Rows(Pupils())[2], QString("高橋|2|6|2024/03/09 14:05|83%|↑ +25|1.0|7+5|"));
        QCOMPARE(RecordsWindow()->SelectedPupils(), std::vector<std::size_t>({ 2 }));
        QCOMPARE(RecordsWindow()->RunList->topLevelItemCount(), 2);

        // A pupil added to the list shows at the next read, in the list's order.
        WriteClassList(m_class, { "佐藤", "鈴木", "高橋", "伊藤", "山田" });
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(Rows(Pupils())[4], QString("山田|1|1|2024/03/05 09:00|0%|-|1.0|1+1|"));
    }

    // A report covers what the window shows: the pupils chosen over the period (a report of the
    // class for several), or without a class the runs chosen, over their days.
    void aReportCoversThePupilsOrRunsChosen()
    {
        const auto covered = [](const ReportSource& source) {
            QStringList pupils;
            for (const ReportPupil& p : source.pupils) {
                QStringList runs;
                for (const RunPtr& run : p.runs)
                    runs << QString::fromStdString(run->name.substr(5, 8));
                pupils << QString::fromStdString(p.name) + ":" + runs.join(',');
            }
            return QString("%1 %2 %3-%4 %5")
                .arg(source.ofClass ? "class" : "pupil", QString::fromStdString(source.title))
                .arg(source.period.first ? source.period.first->day : 0)
                .arg(source.period.last ? source.period.last->day : 0)
                .arg(pupils.join(' '));
        };
        Open();
        OpenRecords();
        ChoosePeriod(TRecordsForm::ThisWeek);
        Choose({ 0, 2 });
        QCOMPARE(covered(RecordsWindow()->ChosenReport()),
            QString("class 1年1組 4-10 佐藤:20240308,20240304 高橋:20240309"));
        Choose({ 3 });
        QCOMPARE(covered(RecordsWindow()->ChosenReport()), QString("pupil 1年1組 4-10 伊藤:"));

        user.classFolder.clear();
        for (const char* name : { "kekka20240301090000.csv", "kekka20240305090000.csv", "kekka20240307090000.csv" })
            WriteFile(name, ResultsFile({ "3+4 ○ 2.5" }));
        OpenRecords();
        RecordsWindow()->RunList->sortByColumn(0, Qt::AscendingOrder); // the order a report keeps is the read's
        RecordsWindow()->RunList->clearSelection();
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* item = RecordsWindow()->RunList->topLevelItem(i);
            item->setSelected(!item->text(0).startsWith("2024/03/05"));
        }
        const QString folder = QFileInfo(QString::fromStdString(m_dir->Path()).chopped(1)).fileName();
        QCOMPARE(covered(RecordsWindow()->ChosenReport()), "pupil " + folder + " 1-7 " + folder + ":20240307,20240301");
    }

    // 表計算用に書き出す writes what a report would cover, to the file the save dialog names, off the
    // GUI thread; it is offered only when that holds a run, and a file that cannot be written is said.
    void theWorkbookHoldsWhatIsChosen()
    {
        // The runs of the sheet of runs as "name date".
        const auto runs = [](const std::string& path) {
            const WorkbookRead read = ReadWorkbook(path);
            QStringList rows;
            const auto sheet = std::find_if(read.lines.begin(), read.lines.end(),
                [](const std::string& line) { return line.starts_with("sheet 記録 "); });
            for (auto i = static_cast<std::size_t>(sheet - read.lines.begin()) + 3;
                 i < read.lines.size() && read.lines[i].rfind("sheet ", 0) != 0; ++i) {
                const QStringList cells = QString::fromStdString(read.lines[i]).split('\t');
                rows << cells[0].mid(2) + " " + cells[1].mid(2);
            }
            return read.status == 0 ? rows : QStringList { QString::fromStdString(read.output) };
        };
        Open();
        OpenRecords();
        QPushButton* button = RecordsWindow()->ExportButton;
        QVERIFY(button->isEnabled());
        ChoosePeriod(TRecordsForm::ThisWeek);
        Choose({ 3 }); // 伊藤 has no run this week
        QVERIFY(!button->isEnabled());
        Choose({ 0, 2 });
        QVERIFY(button->isEnabled());

        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString path = QString::fromStdString(m_class) + "きろく20240309.xlsx";
        QCOMPARE(proposals, QStringList { path });
        QTRY_VERIFY(!TestHooks::Exporting(*RecordsWindow()));
        QCOMPARE(runs(path.toStdString()),
            QStringList({ "佐藤 2024-03-04 00:00:00", "佐藤 2024-03-08 09:00:00", "高橋 2024-03-09 14:05:00" }));
        // Every figure and answer of the week's runs as the fixture's files hold them; 高橋's run, being
        // written, keeps its row and has no answers.
        std::vector<std::string> book = ReadWorkbook(path.toStdString()).lines;
        std::erase_if(book, [](const std::string& line) { return line.starts_with("widths "); });
        const std::vector<std::string> week = {
            // The class's rows as its table has them.
            "sheet クラス frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
            "s:名前\ts:回数\ts:問題\ts:最後の記録\ts:正答率\ts:変化\ts:中央値（秒）\ts:よくまちがえる問題\ts:備考",
            "s:佐藤\tn:2\tn:8\td:2024-03-08 09:00:00\tn:0.625[0%]\tn:25[+0;-0;0]\tn:1[0.0]\ts:8+6 7+5\t-",
            "s:高橋\tn:0\tn:0\td:2024-03-09 14:05:00\t-\t-\t-\t-\ts:書き込み中 1",
            "sheet 記録 frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
            "s:名前\ts:日時\ts:問題\ts:1回で正解\ts:正答率\ts:中央値（秒）\ts:合計（秒）\ts:備考",
            "s:佐藤\td:2024-03-04 00:00:00\tn:4\tn:2\tn:0.5[0%]\tn:1.5[0.0]\tn:6[0.0]\t-",
            "s:佐藤\td:2024-03-08 09:00:00\tn:4\tn:3\tn:0.75[0%]\tn:1[0.0]\tn:4[0.0]\t-",
            "s:高橋\td:2024-03-09 14:05:00\t-\t-\t-\t-\t-\ts:書き込み中（kekka20240309140500.csv）",
            "sheet 問題ごと frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
            "s:名前\ts:日時\ts:回数\ts:問題\ts:答え\ts:結果\ts:時間",
            "s:佐藤\td:2024-03-04 00:00:00\tn:1\ts:7+5\tn:12\ts:×\tn:2[0.0]",
            "s:佐藤\td:2024-03-04 00:00:00\tn:2\ts:8+6\tn:14\ts:×\tn:2[0.0]",
            "s:佐藤\td:2024-03-04 00:00:00\tn:3\ts:1+1\tn:2\ts:○\tn:1[0.0]",
            "s:佐藤\td:2024-03-04 00:00:00\tn:4\ts:2+2\tn:4\ts:○\tn:1[0.0]",
            "s:佐藤\td:2024-03-08 09:00:00\tn:1\ts:7+5\tn:12\ts:○\tn:1[0.0]",
            "s:佐藤\td:2024-03-08 09:00:00\tn:2\ts:8+6\tn:14\ts:×\tn:1[0.0]",
            "s:佐藤\td:2024-03-08 09:00:00\tn:3\ts:1+1\tn:2\ts:○\tn:1[0.0]",
            "s:佐藤\td:2024-03-08 09:00:00\tn:4\ts:2+2\tn:4\ts:○\tn:1[0.0]",
        };
        QCOMPARE(book, week);
        // Where it went, and what it holds, in the words of pikuno --export-xlsx.
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("saved"));
        QCOMPARE(m_messages[0].text,
            "表計算用に書き出しました。\n" + path
                + "\n2 人（記録のある人 2 人）、記録 3 回（数えられない記録 1 回を含む）、問題 8 問、期間 2024/03/04 "
                  "〜 "
                  "2024/03/10");
        m_messages.clear();

        // A folder that is a file: the error report.
        WriteFile("a file", "");
        TestHooks::AnswerSaveDialogs(
            [this](const SaveDialogSetup&) { return QString::fromStdString(m_dir->File("a file/きろく.xlsx")); });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Exporting(*RecordsWindow()));
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        QCOMPARE(m_messages[0].text, QString("Invalid filename."));

        // Without a class, the runs chosen, proposed in the results folder.
        user.classFolder.clear();
        WriteFile("kekka20240301090000.csv", ResultsFile({ "12-5 ○ 2.5" }));
        WriteFile("kekka20240305090000.csv", ResultsFile({ "3+4 ○ 2.5" }));
        OpenRecords();
        RecordsWindow()->RunList->clearSelection();
        QVERIFY(!button->isEnabled());
        RecordsWindow()->RunList->topLevelItem(1)->setSelected(true);
        QVERIFY(button->isEnabled());
        SaveAsProposed(&proposals);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(proposals.last(), Folder() + "きろく20240309.xlsx");
        QTRY_VERIFY(!TestHooks::Exporting(*RecordsWindow()));
        const QString folder = QFileInfo(Folder().chopped(1)).fileName();
        QCOMPARE(runs(proposals.last().toStdString()), QStringList { folder + " 2024-03-01 09:00:00" });
    }

    // A class list that is there and cannot be read (a folder at its name): the window shows the
    // pupils' folders, each not in the list, and says why first; the commands read the same folder
    // as a class whose list cannot be read too, and make no report of it.
    void aClassListThatCannotBeReadIsSaid()
    {
        std::filesystem::remove(m_class + "名簿.txt");
        std::filesystem::create_directory(m_class + "名簿.txt");
        Open();
        OpenRecords();
        QVERIFY(TestHooks::ClassShown(*RecordsWindow()));
        QStringList names;
        for (const QString& row : Rows(Pupils()))
            names << row.section('|', 0, 0) + " " + row.section('|', -1);
        QCOMPARE(names,
            QStringList({ "伊藤 名簿にない", "佐藤 名簿にない", "山田 名簿にない", "高橋 名簿にない、書き込み中 1" }));
        QVERIFY2(RecordsWindow()->SummaryLabel->text().startsWith("名簿を読めません：ファイルではなくフォルダーです。"),
            qPrintable(RecordsWindow()->SummaryLabel->text()));
        QVERIFY_THROWS_EXCEPTION(ClassListError, ReadReportSource(m_class, {}));
    }

    // Without a class the window is the one history of the results folder, as it always was; it
    // follows a class set up or given up at the next opening.
    // Above the rows, what the class folder calls for: a conflict copy of the class list (whose
    // names the class settings take in), runs still waiting on this machine; a class folder that
    // cannot be reached says so instead of a row of nothing for every pupil, and counts again once
    // it is back.
    void whatTheClassFolderCallsForShowsAboveTheRows()
    {
        const std::string copy = "名簿.sync-conflict-20240309-140000-ABCDEFG.txt";
        WriteBytes(m_class + copy, *Utf8ToCp932("佐藤\r\n中村\r\n"));
        WriteBytes(m_class + "木村", "a file where the pupil's folder would be");
        {
            ScopedPlatform here(*m_platform);
            KeepRunHere(m_class, "木村", { 2024, 3, 9, 9, 0, 0 }, ResultsFile({ "1+1 ○ 1.0" }));
        }
        Open();
        OpenRecords();
        QLabel* note = RecordsWindow()->findChild<QLabel*>("ClassNote");
        auto* merge = RecordsWindow()->findChild<QPushButton*>("MergeButton");
        QVERIFY(note->isVisible() && merge->isVisible());
        QVERIFY2(note->text().contains(QString::fromStdString("名簿の競合コピーがあります（" + copy + "）")),
            qPrintable(note->text()));
        QVERIFY(note->text().contains("まだクラスのフォルダーに送っていない記録が 1 回あります"));
        QCOMPARE(WaitingRuns(m_class).size(), size_t(1)); // the share refused it: it waits on

        // Both lists' names, in the class settings, saved there: the copy goes.
        QTest::mouseClick(merge, Qt::LeftButton);
        TClassForm* form = ClassWindow();
        QVERIFY(form->isVisible());
        QTRY_COMPARE(form->Names(), QStringList({ "佐藤", "鈴木", "高橋", "伊藤", "中村" }));
        QVERIFY(form->SaveButtonClick());
        QCOMPARE(ReadClassList(m_class).names, (std::vector<std::string> { "佐藤", "鈴木", "高橋", "伊藤", "中村" }));
        QVERIFY(!std::filesystem::exists(m_class + copy));
        form->close();
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QVERIFY(merge->isHidden());

        // Away, then back.
        const std::string away = m_dir->File("away");
        std::filesystem::rename(m_class, away);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(Pupils()->topLevelItemCount(), 0);
        QVERIFY2(RecordsWindow()->SummaryLabel->text().startsWith("クラスのフォルダーに つながりません"),
            qPrintable(RecordsWindow()->SummaryLabel->text()));
        std::filesystem::rename(away, m_class);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(Pupils()->topLevelItemCount(), 6); // five on the list, and 山田's folder
        QVERIFY(!RecordsWindow()->SummaryLabel->text().startsWith("クラスのフォルダーに つながりません"));
    }

    void withoutAClassTheWindowIsAsItWas()
    {
        std::filesystem::remove(m_dir->File("pikuno.ini"));
        WriteFile("kekka20240309140507.csv", ResultsFile({ "3+4 ○ 2.5" }));
        Open();
        OpenRecords();
        QVERIFY(!TestHooks::ClassShown(*RecordsWindow()));
        QVERIFY(Pupils() == nullptr && RecordsWindow()->PeriodBox == nullptr); // none of the class's controls
        QVERIFY(RecordsWindow()->RunList->isVisible() && RecordsWindow()->ChartView->isVisible());
        QCOMPARE(RecordsWindow()->RunList->topLevelItemCount(), 1);
        user.classFolder = m_class;
        OpenRecords();
        QVERIFY(Pupils()->isVisible());
        QCOMPARE(Pupils()->topLevelItemCount(), 5);
        user.classFolder.clear();
        OpenRecords();
        QVERIFY(!Pupils()->isVisible() && !RecordsWindow()->PeriodBox->isVisible());
        QCOMPARE(Rows(RecordsWindow()->RunList), QStringList({ "2024/03/09 14:05:07|1|1|100%|2.5|2.5|" }));
        QCOMPARE(RecordsWindow()->LegendLabel->text(), kRunsLegend);
    }
};

QTEST_MAIN(tst_classview)
#include "tst_classview.moc"
