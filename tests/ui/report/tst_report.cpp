// The report a teacher hands on, offscreen, read back with poppler's tools (not ours): a page for
// each pupil chosen and a class page first, each pupil's name, figures and legend on their own page,
// the period on every page, one time axis for all of them, heads never broken, a pupil without runs
// told so and nothing more, the Japanese font embedded, the chart in lines; saved from the records
// window (which then says where), printed through the print dialog (which proposes the class's
// folder), and never a half-written file.
#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/commands/ReportCommand.h"
#include "ui/commands/WorkbookCommand.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/RunChart.h"
#include "ui/handon/HandOn.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <sstream>

class tst_report : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string m_class;

    static QString Tool(const QString& name, const QStringList& arguments)
    {
        QProcess tool;
        tool.start(name, arguments);
        if (!tool.waitForFinished(60'000) || tool.exitCode() != 0)
            return QStringLiteral("(%1 failed: %2)").arg(name, QString::fromUtf8(tool.readAllStandardError()));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    static int Pages(const QString& pdf)
    {
        const QString info = Tool("pdfinfo", { pdf });
        const auto match = QRegularExpression("^Pages: +(\\d+)$", QRegularExpression::MultilineOption).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    static QString PageText(const QString& pdf, int page)
    {
        return Tool("pdftotext", { "-f", QString::number(page), "-l", QString::number(page), pdf, "-" });
    }
    // The page's lines as laid out, each as it stands on the paper.
    static QStringList PageLines(const QString& pdf, int page)
    {
        const QString text
            = Tool("pdftotext", { "-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-" });
        QStringList lines;
        for (const QString& line : text.split('\n'))
            lines << line.simplified();
        return lines;
    }
    // The dates under a page's chart, left to right.
    static QStringList ChartDates(const QString& pdf, int page)
    {
        QStringList dates;
        for (const QString& line : PageLines(pdf, page)) {
            const QStringList words = line.split(' ');
            if (!words.isEmpty() && std::all_of(words.begin(), words.end(), [](const QString& w) {
                    return QRegularExpression("^\\d\\d/\\d\\d$").match(w).hasMatch();
                }))
                dates << words;
        }
        return dates;
    }
    // The files in a folder, so that a test sees what a write left behind.
    static QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    void Run(const std::string& pupil, const LocalDateTime& when, const QStringList& rows)
    {
        const std::string folder = PupilFolder(m_class, pupil);
        std::filesystem::create_directories(folder);
        WriteBytes(folder + "kekka" + ResultsStamp(when) + ".csv", ResultsFile(rows));
    }
    // 佐藤 with three runs this month, 鈴木 with one, 高橋 with none.
    void MakeClass()
    {
        m_class = m_dir->Path() + "1年2組/";
        std::filesystem::create_directories(m_class);
        WriteClassList(m_class, { "佐藤", "鈴木", "高橋" });
        Run("佐藤", { 2024, 3, 2, 9, 0, 0 }, { "7+5 × 3.0", "1+1 ○ 1.0" });
        Run("佐藤", { 2024, 3, 4, 0, 0, 0 }, { "7+5 × 2.0", "8+6 × 2.0", "1+1 ○ 1.0", "2+2 ○ 1.0" });
        Run("佐藤", { 2024, 3, 8, 9, 0, 0 }, { "7+5 ○ 1.0", "8+6 × 1.0", "1+1 ○ 1.0", "2+2 ○ 1.0" });
        Run("鈴木", { 2024, 3, 5, 10, 0, 0 }, { "13-9 × 4.0", "3+4 ○ 1.0", "1+1 ○ 1.0", "2+2 ○ 1.0" });
        WriteFile("pikuno.ini", ClassSettings(m_class));
    }
    void OpenRecords()
    {
        Open();
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
    }
    void Choose(std::initializer_list<int> rows)
    {
        QTreeWidget* pupils = RecordsWindow()->PupilList;
        pupils->clearSelection();
        for (const int row : rows)
            pupils->topLevelItem(row)->setSelected(true);
    }
    // Saves the report of the window's choice where the save dialog proposes; its path.
    QString SaveProposed()
    {
        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(RecordsWindow()->PdfButton, Qt::LeftButton);
        return proposals.value(0);
    }

private slots:
    void initTestCase()
    {
        UseJapaneseTexts(*qApp);
        TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        TestHooks::LookForHandOnIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        QString whyNot;
        QVERIFY2(HandOnModule(&whyNot) != nullptr, qPrintable(whyNot));
        for (const char* tool : { "pdfinfo", "pdftotext", "pdffonts", "pdfimages" })
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), "poppler-utils is needed (scripts/install-deps)");
    }
    void cleanupTestCase()
    {
        TestHooks::LookForRunChartIn({});
        TestHooks::LookForHandOnIn({});
    }

    void init()
    {
        MakeWindows();
        MakeClass();
    }
    void cleanup()
    {
        TestHooks::AnswerPrintDialogs(nullptr);
        RemoveWindows();
    }

    // A page for each pupil chosen, with the class's page first where there are several; without a
    // class, the one page of the runs chosen. Nothing chosen: nothing to report.
    void aPageForEachPupilChosen()
    {
        OpenRecords();
        QVERIFY(RecordsWindow()->PdfButton->isEnabled() && RecordsWindow()->PrintButton->isEnabled());
        const QString whole = SaveProposed();
        QCOMPARE(whole, QString::fromStdString(m_class) + "きろく20240309.pdf");
        QCOMPARE(Pages(whole), 1 + 3);
        // Where it went and what it holds, in the words of pikuno --report-pdf.
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("saved"));
        QCOMPARE(m_messages[0].text,
            "PDF に保存しました。\n" + whole + "\n4 ページ、3 人（記録のある人 2 人）、期間 2024/03/01 〜 2024/03/31");
        QCOMPARE(HandOnModule()->ReportPages(RecordsWindow()->ChosenReport()), 4);

        Choose({ 1 });
        const QString one = SaveProposed();
        QCOMPARE(one, QString::fromStdString(m_class) + "きろく20240309_2.pdf"); // the first name is taken
        QCOMPARE(Pages(one), 1);
        QVERIFY(PageText(one, 1).contains("鈴木"));

        Choose({ 0, 2 });
        QCOMPARE(Pages(SaveProposed()), 1 + 2);

        Choose({});
        QVERIFY(!RecordsWindow()->PdfButton->isEnabled() && !RecordsWindow()->PrintButton->isEnabled());

        // Without a class: the runs chosen of the results folder, on one page under its name.
        user.classFolder.clear();
        WriteFile("kekka20240301090000.csv", ResultsFile({ "3+4 ○ 2.5", "12-5 × 4.0" }));
        WriteFile("kekka20240302090000.csv", ResultsFile({ "3+4 ○ 1.5" }));
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        const QString alone = SaveProposed();
        QCOMPARE(QFileInfo(alone).absolutePath() + "/", Folder());
        QCOMPARE(Pages(alone), 1);
        const QString folderName = QDir(Folder()).dirName();
        QVERIFY2(PageText(alone, 1).contains(folderName), qPrintable(PageText(alone, 1)));
        RecordsWindow()->RunList->clearSelection();
        QVERIFY(!RecordsWindow()->PdfButton->isEnabled());
    }

    // Where the class offers the pupils their own practice: the score in the class table, the
    // class's fluency matrices beside its grid, and on each pupil's page the score with its change
    // since the week before and the days facts became known. Not offered, nothing of it.
    void thePracticeOnPaperWhereItIsOffered()
    {
        const auto plain = [](const QString& text) { return QString(text).remove(QRegularExpression("\\s")); };
        OpenRecords();
        const QString before = SaveProposed();
        for (int page = 1; page <= 4; ++page)
            QVERIFY2(!PageText(before, page).contains("すらすら"), qPrintable(PageText(before, page)));

        PracticeSetup practice;
        practice.facts = { { '+', 1, 1 }, { '+', 2, 2 }, { '+', 3, 4 }, { '-', 9, 4 } };
        practice.count = 4;
        WriteClassPractice(m_class, practice);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        const QString pdf = SaveProposed();
        QCOMPARE(Pages(pdf), 1 + 3);
        const QString first = plain(PageText(pdf, 1));
        // 佐藤 knows 1+1 (since the 4th) and 2+2 (since the 8th), none of them by last Sunday.
        for (const char* text :
            { "すらすらスコア", "50（+50）", "0（±0）", "覚えた人数（すらすら）", "数字＝覚えた人数" })
            QVERIFY2(first.contains(text), qPrintable(QStringLiteral("%1 not on page 1:\n%2").arg(text, first)));
        QVERIFY2(!first.contains("マウス"), qPrintable(first)); // paper has no mouse
        const QString sato = plain(PageText(pdf, 2));
        for (const char* text : { "覚えた問題（すらすら）", "すらすらスコア50（先週から+50）：覚えた2、練習中0、まだ2",
                 "練習する問題4問、すらすら6秒、3/9の時点", "覚えた日（新しい順）：3/8：2+23/4：1+1", "青◎覚えた" })
            QVERIFY2(sato.contains(text), qPrintable(QStringLiteral("%1 not on 佐藤's page:\n%2").arg(text, sato)));
        QVERIFY2(plain(PageText(pdf, 3)).contains("すらすらスコア0（先週から±0）：覚えた0、練習中3、まだ1"),
            qPrintable(PageText(pdf, 3)));

        // Offered no more: the pages as before.
        practice.inUse = false;
        WriteClassPractice(m_class, practice);
        QTest::mouseClick(RecordsWindow()->ReloadButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QVERIFY(!PageText(SaveProposed(), 1).contains("すらすら"));
    }

    // Each pupil's name, figures and legend on their own page; the class table and the class grid's
    // legend on the first. The Japanese font is embedded and the chart is drawn in lines, no picture.
    void eachPupilOnTheirOwnPage()
    {
        OpenRecords();
        const QString pdf = SaveProposed();
        const QString first = PageText(pdf, 1);
        for (const char* text : { "1年2組", "名前", "最後の記録", "佐藤", "鈴木", "高橋", "2024/03/08 09:00", "60%",
                 "75%", "7+5 8+6", "13-9", "3 人（記録のある人 2 人）" })
            QVERIFY2(first.contains(text), qPrintable(QStringLiteral("%1 not on page 1:\n%2").arg(text, first)));
        // The class grid's legend on paper: no word of the names that the window shows on hover.
        QVERIFY2(first.simplified().contains("数字＝まちがえたか時間がかかった人数。色は出た人のうちの割合："
                                             "うすい橙 4分の1まで"),
            qPrintable(first));
        // The class table's heads on one line, each whole: none broken in the middle of a word.
        const QString heads = PageLines(pdf, 1).filter("名前").value(0);
        QCOMPARE(heads, QString("名前 回数 問題 最後の記録 正答率 変化 中央値（秒） よくまちがえる問題 備考"));

        struct Page {
            const char* name;
            QStringList figures; // runs, problems, first try, percent, median, total
            const char* notHere;
        };
        const Page pages[] = {
            { "佐藤", { "10", "6", "60%", "1.0", "14.0" }, "鈴木" },
            { "鈴木", { "4", "3", "75%", "1.0", "7.0" }, "佐藤" },
        };
        for (int i = 0; i < 2; ++i) {
            const QString text = PageText(pdf, i + 2);
            QVERIFY2(text.contains(pages[i].name), qPrintable(text));
            for (const QString& figure : pages[i].figures)
                QVERIFY2(text.contains(figure),
                    qPrintable(QStringLiteral("%1 not on %2's page:\n%3").arg(figure, pages[i].name, text)));
            QVERIFY2(!text.contains(pages[i].notHere), qPrintable(text));
            // The ideographic spaces between the legend's parts read back as spaces.
            QVERIFY2(PageLines(pdf, i + 2).contains("青 ○ 1回で正解 橙 △ 1回で正解（時間がかかった） 灰 × まちがえた"),
                qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1 ?/ ?4\\b").arg(i + 2))), qPrintable(text));
        }
        // 佐藤 missed 7+5 and 8+6: the facts to practise, and the chart's series named.
        const QString sato = PageText(pdf, 2);
        QVERIFY2(sato.contains("7+5") && sato.contains("8+6") && sato.contains("正答率（%）"), qPrintable(sato));
        // 高橋, without a run in the period: his page says so and nothing more, least of all that he
        // missed nothing.
        QCOMPARE(PageText(pdf, 4).simplified(),
            QString("高橋 1年2組 期間：2024/03/01 〜 2024/03/31 この期間の記録はありません 数遊帳 4/4"));
        // Every page says the period; every pupil's chart spans it, the same dates under each.
        for (int page = 1; page <= 4; ++page)
            QVERIFY2(PageText(pdf, page).contains("期間：2024/03/01 〜 2024/03/31"), qPrintable(PageText(pdf, page)));
        const QStringList month { "03/01", "03/06", "03/11", "03/16", "03/21", "03/26", "03/31" };
        QCOMPARE(ChartDates(pdf, 2), month);
        QCOMPARE(ChartDates(pdf, 3), month);

        const QString fonts = Tool("pdffonts", { pdf });
        QVERIFY2(QRegularExpression("\\nIPAP?Gothic +CID TrueType +Identity-H +yes ").match(fonts).hasMatch(),
            qPrintable(fonts));
        const QString images = Tool("pdfimages", { "-list", pdf });
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size(), 2); // the heads alone: no picture

        // The same pages whatever the notation the pupils read.
        ApplyNotation(true);
        const QString kanji = SaveProposed();
        for (int page = 1; page <= 4; ++page)
            QCOMPARE(PageText(kanji, page), PageText(pdf, page));
    }

    // Runs of one day stand apart by their times, on the screen and on paper alike: both span the
    // days of the window's choice by the same rule.
    void theScreenAndThePaperSpanTheSameDays()
    {
        Run("鈴木", { 2024, 3, 5, 15, 30, 0 }, { "3+4 ○ 1.0" });
        OpenRecords();
        RecordsWindow()->PeriodBox->setCurrentIndex(TRecordsForm::ChosenDays);
        RecordsWindow()->FromDate->setDate(QDate(2024, 3, 5));
        RecordsWindow()->ToDate->setDate(QDate(2024, 3, 5));
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        Choose({ 1 });
        const DaySpan day { { 2024, 3, 5 }, { 2024, 3, 5 } };
        QCOMPARE(TestHooks::ChartDays(*RecordsWindow()), day);
        QCOMPARE(ReportDays(RecordsWindow()->ChosenReport()), std::optional(day));
        // The two runs of the day, at 10:00 and 15:30, five hours and a half apart, under the hours of
        // the day.
        const QList<QPointF> points = TestHooks::PercentPoints(*RecordsWindow());
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[1].x() - points[0].x(), 5.5 * 3600 * 1000);
        const QString text = PageText(SaveProposed(), 1);
        for (const char* hour : { "00:00", "06:00", "12:00", "18:00" })
            QVERIFY2(text.contains(hour), qPrintable(text));

        // Without a class: the days from the first run chosen to the last.
        user.classFolder.clear();
        WriteFile("kekka20240301090000.csv", ResultsFile({ "3+4 ○ 2.5" }));
        WriteFile("kekka20240304090000.csv", ResultsFile({ "3+4 ○ 1.5" }));
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        const DaySpan runs { { 2024, 3, 1 }, { 2024, 3, 4 } };
        QCOMPARE(TestHooks::ChartDays(*RecordsWindow()), runs);
        QCOMPARE(ReportDays(RecordsWindow()->ChosenReport()), std::optional(runs));
    }

    // The window and the commands count alike: the pupils chosen and those of them with runs, over
    // the same period, for the PDF and for the workbook, in the same words.
    void theWindowAndTheCommandsCountAlike()
    {
        OpenRecords();
        SaveProposed();
        QStringList proposals;
        SaveAsProposed(&proposals);
        QTest::mouseClick(RecordsWindow()->ExportButton, Qt::LeftButton);
        QTRY_VERIFY(!TestHooks::Exporting(*RecordsWindow()));
        QCOMPARE(m_messages.size(), size_t(2));
        const Period month = PeriodOf(PeriodKind::ThisMonth, m_platform->now);
        std::ostringstream out;
        std::ostringstream err;
        const std::string pdf = m_dir->File("command.pdf");
        QCOMPARE(ReportPdfCommand(pdf, m_class, month, out, err), 0);
        const auto line = [this](const std::string& path, const QString& said) {
            return QString::fromStdString(path) + ": " + said + "、" + QString::fromStdString(m_class) + "\n";
        };
        QCOMPARE(QString::fromStdString(out.str()), line(pdf, m_messages[0].text.section('\n', 2)));
        out.str({});
        const std::string xlsx = m_dir->File("command.xlsx");
        QCOMPARE(ExportWorkbookCommand(xlsx, m_class, month, out, err), 0);
        const QString said = m_messages[1].text.section('\n', 2);
        QCOMPARE(said, "3 人（記録のある人 2 人）、記録 4 回、問題 14 問、期間 2024/03/01 〜 2024/03/31");
        QCOMPARE(QString::fromStdString(out.str()), line(xlsx, said));
        QCOMPARE(QString::fromStdString(err.str()), QString());
    }

    // The chart is drawn on the page itself, whether or not the window's chart module is there: its
    // dates a day either side of the runs, the percent's and the seconds' axes, and the legend.
    void thePageDrawsItsChartWithoutTheModule()
    {
        TempDir empty;
        TestHooks::LookForRunChartIn(QString::fromStdString(empty.Path()));
        OpenRecords();
        Choose({ 0 });
        const QString text = PageText(SaveProposed(), 1);
        TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        QVERIFY2(!text.contains("pikuno-chart.so"), qPrintable(text));
        for (const char* label : { "03/01", "03/31", "100", "75", "0.0", "正答率（%）", "中央値（秒）" })
            QVERIFY2(text.contains(label), qPrintable(QStringLiteral("%1 not in the chart:\n%2").arg(label, text)));
    }

    // Without the module that hands records on, the three buttons say why, on hover and when pressed,
    // and ask for no file; the rest of the window is as ever.
    void withoutItsModuleTheButtonsSayWhy()
    {
        TempDir empty;
        TestHooks::LookForHandOnIn(QString::fromStdString(empty.Path()));
        QStringList proposals;
        SaveAsProposed(&proposals);
        int printDialogs = 0;
        TestHooks::AnswerPrintDialogs([&](QPrintDialog&, QPrinter&) { return ++printDialogs, false; });
        OpenRecords();
        TestHooks::LookForHandOnIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        const QString why = QStringLiteral("印刷と書き出しの部品（pikuno-handon.so）が見つかりません。");
        for (QPushButton* button :
            { RecordsWindow()->PdfButton, RecordsWindow()->PrintButton, RecordsWindow()->ExportButton }) {
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
            QCOMPARE(button->toolTip(), why);
            m_messages.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(m_messages.size(), size_t(1));
            QCOMPARE(m_messages[0].kind, QString("warning"));
            QCOMPARE(m_messages[0].text, why);
        }
        QVERIFY(proposals.isEmpty());
        QCOMPARE(printDialogs, 0);
        QCOMPARE(RecordsWindow()->PupilList->topLevelItemCount(), 3);
    }

    // Printing goes through the print dialog, on A4 unless the printer says otherwise; here into a
    // PDF file, as the dialog's "print to file" does.
    void printsThroughThePrintDialog()
    {
        const QString out = Folder() + "printed.pdf";
        int asked = 0;
        QString proposed;
        TestHooks::AnswerPrintDialogs([&](QPrintDialog& dialog, QPrinter& printer) {
            ++asked;
            if (const auto* file = dialog.findChild<QLineEdit*>("filename"))
                proposed = file->text();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        OpenRecords();
        Choose({ 0, 1 });
        QTest::mouseClick(RecordsWindow()->PrintButton, Qt::LeftButton);
        QCOMPARE(asked, 1);
        // Printed to a file, the dialog proposes the class's folder, as the PDF's save does.
        QCOMPARE(proposed, QString::fromStdString(m_class) + "きろく20240309.pdf");
        QCOMPARE(Pages(out), 1 + 2);
        QVERIFY(Tool("pdfinfo", { out }).contains("(A4)"));
        QVERIFY(PageText(out, 3).contains("鈴木"));

        // Cancelled in the dialog: nothing printed.
        QFile::remove(out);
        TestHooks::AnswerPrintDialogs([&](QPrintDialog&, QPrinter&) { return false; });
        QTest::mouseClick(RecordsWindow()->PrintButton, Qt::LeftButton);
        QVERIFY(!QFile::exists(out));
    }

    // A write that fails says why and leaves the file that was there, or none, and no temporary; so
    // does a report cancelled part-way.
    void aFailedWriteLeavesTheOldFileOrNone()
    {
        OpenRecords();
        // A path through a regular file.
        TestHooks::AnswerSaveDialogs([this](const SaveDialogSetup&) { return Folder() + "pikuno.ini/report.pdf"; });
        QTest::mouseClick(RecordsWindow()->PdfButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        QVERIFY2(m_messages[0].text.contains("Invalid filename"), qPrintable(m_messages[0].text));

        const ReportSource source = RecordsWindow()->ChosenReport();
        const ReportFigures figures = FiguresOfReport(source);
        HandOn* handOn = HandOnModule();
        const std::string path = m_dir->File("report.pdf");
        WriteBytes(path, "the old report");
        const QStringList before = Files(Folder());
        {
            // The disk fills up part-way: a whole report takes more than this.
            FileSizeLimit limit(16 * 1024);
            QVERIFY_THROWS_EXCEPTION(IoError, handOn->WriteReportPdf(path, source, figures, {}));
        }
        QCOMPARE(ReadBytes(path), std::string("the old report"));
        QCOMPARE(Files(Folder()), before);

        int pages = 0;
        QVERIFY(!handOn->WriteReportPdf(path, source, figures, [&pages](int done, int) { return ++pages, done < 2; }));
        QCOMPARE(pages, 2);
        QCOMPARE(ReadBytes(path), std::string("the old report"));
        QCOMPARE(Files(Folder()), before);

        QVERIFY(handOn->WriteReportPdf(path, source, figures, {}));
        QCOMPARE(Pages(QString::fromStdString(path)), 4);
    }
};

QTEST_MAIN(tst_report)
#include "tst_report.moc"
