// The real windows, offscreen, driven through their fixed names.
#include "engine/quiz/QuizState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/About.h"
#include "ui/OpF.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/DesktopOpen.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/UserFolders.h"
#include "ui/pupil/ProgressCell.h"
#include "ui/pupil/SizePresets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>

// Drives the main, results, options and about windows by clicks, keys and menu actions, and
// compares captions, geometry, list rows, message texts and files on disk with fixed values. The
// fixture builds the windows before each test function or data row and removes them after it. A
// typical test writes its files with WriteFile, calls Open, drives the windows and reads the
// outcome through Rows, ResultsFiles and m_messages. A settings file has to be there before Open,
// which reads it; the problem file is read at Start. Answer times come from
// m_platform->monotonicMs, which the tests move on by hand, so the seconds shown are exact.
class tst_windows : public QObject, WindowsFixture {
    Q_OBJECT

private:
    // A mouse click on a disabled button does nothing and reports nothing, so the state is checked
    // first. A failed check leaves only this helper: the calling test runs on with the failure
    // recorded.
    void Click(QPushButton* button)
    {
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Presses a number key `ms` milliseconds after the last step on the test clock. Unlike Click
    // it does not ask whether the key is enabled, so tests can also press keys outside a run and
    // see that nothing happens.
    void AnswerAfter(int ms, int key)
    {
        // The clock moves before the press because the answer's time is taken while the click is
        // handled. Steps add up within one problem: 900 and then 350 give 1250 ms.
        m_platform->monotonicMs += ms;
        QTest::mouseClick(Mainform->Key(key), Qt::LeftButton);
    }
    // The results list as one string a row, its five columns joined by "|": number, problem,
    // answer, mark and seconds, as in "1|3+4|7|×|1.3". A whole run can then be compared in one
    // QCOMPARE.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < KekkaForm->ListView1->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < 5; ++c)
                texts << KekkaForm->ListView1->topLevelItem(i)->text(c);
            rows << texts.join('|');
        }
        return rows;
    }
    // Reads the same five columns as Rows, from the header item, so a change in the number of
    // columns has to be made in both.
    QStringList Headers() const
    {
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << KekkaForm->ListView1->headerItem()->text(c);
        return headers;
    }
    // Lists the results files that stand directly in the test folder. Subfolders are not searched,
    // which lets installedLayoutUsesEachFolder use an empty list as proof that nothing was written
    // beside the program.
    QStringList ResultsFiles() const
    {
        QStringList names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir->Path())) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start of the name, so this is a test for
            // the prefix.
            if (name.rfind("kekka", 0) == 0)
                names << QString::fromStdString(name);
        }
        // The order of a directory iterator is unspecified. Sorted, "kekka….csv" comes before
        // "kekka…_2.csv", since "." is less than "_".
        names.sort();
        return names;
    }
    // The main window's captions, the results headers and the product name, in notation order.
    QStringList NotationTexts() const
    {
        // Eleven texts: five of the main window, five headers, one product name. Tests compare the
        // whole list, so a new caption belongs in the expected lists of both notations, at the
        // same position.
        return QStringList { Mainform->Label1->text(), Mainform->Label3->text(), Mainform->Button11->text(),
            Mainform->Button12->text(), Mainform->windowTitle() }
        + Headers() + QStringList { AboutBox->ProductName->text() };
    }

    // Whether a button's caption in this font fits the rectangle that the style draws its content in.
    static bool CaptionFits(const QPushButton* button, const QFont& font)
    {
        // initFrom copies only what any widget has, such as state, rectangle and palette. The text
        // and the button features have to be added by hand, or the style would work out the room
        // for a different button.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A style may keep extra margin for the default frame of an auto-default button. Without
        // this flag the room could come out larger than the one really drawn in.
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect room = CaptionRoom(button, option);
        // TextShowMnemonic measures "&" as the mark of a shortcut and not as a character. Both
        // width and height have to fit, because a short caption can still be too tall for a low
        // button.
        const QSize text = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
        return text.width() <= room.width() && text.height() <= room.height();
    }

    // Answers the next modal box or dialog with `check`, which gets the widget, then closes it.
    template <typename Check> void AtNextModal(Check check)
    {
        // A modal box keeps its opener in a nested event loop, so this has to be called before the
        // step that opens the box; the timer then ticks inside that loop. If no box opens, the
        // timer goes on polling and would answer a later one. Variables that `check` takes by
        // reference must outlive the box.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, check] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return; // not open yet
            // deleteLater leaves the timer and this lambda's captures alive until control is back
            // in the event loop. The timer stops before `check` runs, so that a check that handles
            // events cannot be entered a second time.
            poll->deleteLater();
            poll->stop();
            check(modal);
            // reject ends the nested loop with the cancel result, so the code under test goes on
            // as if the pupil had cancelled. A modal widget that is not a QDialog is left open.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        poll->start(5);
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }

    // QTest calls init and cleanup around each test function and each data row, so windows moved,
    // resized or relabelled by one row do not reach the next.
    void init() { MakeWindows(); }
    void cleanup() { RemoveWindows(); }

    // Open with neither a settings file nor a problem file in the folder: kana captions, Start
    // enabled, Stop and the keys disabled.
    void firstStartWithoutSettings()
    {
        Open();
        // The default problem file is shown by its full path although it does not exist yet.
        // Opening reports nothing about it; only Start does, see
        // missingProblemFileWarnsAndChangesNothing.
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "足し算.csv");
        QCOMPARE(Mainform->StatusPanel0->text(), QString());
        QCOMPARE(NotationTexts(),
            QStringList({ "もんだい", "けっか", "すたーと", "すとっぷ", "すうゆうちょう", "かいすう", "もんだい",
                "こたえ", "けっか", "じかん", "すうゆうちょう" }));
        QVERIFY(Mainform->Button11->isEnabled());
        QVERIFY(!Mainform->Button12->isEnabled());
        for (int k = 0; k <= 10; ++k)
            QVERIFY(!Mainform->Key(k)->isEnabled());
        QCOMPARE(Mainform->Label2->text(), QString());
        QCOMPARE(Mainform->Label4->text(), QString());
        // Opening the program must not leave a settings file behind. One is written only when the
        // options are saved.
        QVERIFY(!std::filesystem::exists(m_dir->File("pikuno.ini")));
        QVERIFY(!KekkaForm->isVisible() && !OpForm->isVisible() && !AboutBox->isVisible());
    }

    // The layout before a size preset is chosen. It is not the same as Standard: the outer size is
    // equal, but the keys use 43 px instead of 32, and Start and Stop are 65 high at y 312 instead
    // of 85 high at y 296.
    void designedLayout()
    {
        Open();
        QCOMPARE(Mainform->frameGeometry().topLeft(), QPoint(200, 129));
        QCOMPARE(OuterSize(Mainform), QSize(640, 460));
        // The control positions below are relative to the central widget, which starts directly
        // under the menu bar.
        QCOMPARE(Mainform->centralWidget()->y(), Mainform->menuBar()->height());
        // One control with its place in the central widget and its font size in pixels.
        struct Place {
            QWidget* w;
            QRect rect;
            int pixels;
        };
        // Keys 5, 7 and 9 are left out; presets() checks the whole grid. The columns are not
        // evenly spaced: 352 to 448 is 96, 448 to 536 is 88.
        const Place places[] = {
            { Mainform->Button1, { 352, 8, 80, 85 }, 43 },
            { Mainform->Button2, { 448, 8, 80, 85 }, 43 },
            { Mainform->Button3, { 536, 8, 80, 85 }, 43 },
            { Mainform->Button4, { 352, 104, 80, 85 }, 43 },
            { Mainform->Button6, { 536, 104, 80, 85 }, 43 },
            { Mainform->Button8, { 448, 200, 80, 85 }, 43 },
            { Mainform->Button10, { 448, 296, 80, 85 }, 43 },
            { Mainform->Button0, { 352, 296, 80, 85 }, 43 },
            { Mainform->Button11, { 16, 312, 153, 65 }, 32 },
            { Mainform->Button12, { 184, 312, 153, 65 }, 32 },
        };
        for (const Place& p : places) {
            QCOMPARE(p.w->geometry(), p.rect);
            QCOMPARE(p.w->font().pixelSize(), p.pixels);
        }
        // Only the corner is fixed for the labels. Their width follows the text, so a full
        // rectangle would depend on the font installed.
        QCOMPARE(Mainform->Label1->pos(), QPoint(8, 8));
        QCOMPARE(Mainform->Label4->pos(), QPoint(16, 200));
        QCOMPARE(Mainform->Label1->font().pixelSize(), 27);
        QCOMPARE(Mainform->Label2->font().pixelSize(), 64);
        QCOMPARE(Mainform->Label1->width(), Mainform->Label1->sizeHint().width()); // labels fit their text
        QCOMPARE(Mainform->StatusPanel0->width(), 100);
        QVERIFY(Mainform->StatusBar1->isSizeGripEnabled());
        // Tab order: keys 1 to 10, key 0, Start, Stop.
        QCOMPARE(Mainform->Button10->nextInFocusChain(), static_cast<QWidget*>(Mainform->Button0));
        // Together with the line before, this pins the end of the tab chain, where key 0 comes
        // after key 10 and not before key 1.
        QCOMPARE(Mainform->Button0->nextInFocusChain(), static_cast<QWidget*>(Mainform->Button11));
        const QStringList menus = [] {
            QStringList texts;
            for (QAction* a : Mainform->menuBar()->actions())
                texts << a->text();
            return texts;
        }();
        QCOMPARE(menus, QStringList({ "ファイル(&F)", "設定(&S)", "ヘルプ(&H)" }));
        QCOMPARE(Mainform->N3->text(), QString("問題の読み込み(&R)..."));
        QVERIFY(Mainform->N1->isSeparator() && Mainform->N2->isSeparator());
        // absolutePath gives no slash at the end and Folder() has one, hence the added "/". Going
        // through QDir also makes a relative directory comparable.
        QCOMPARE(QDir(Mainform->OpenDialog1.directory).absolutePath() + "/", Folder());
        QCOMPARE(Mainform->OpenDialog1.nameFilters, QStringList({ "csv ﾌｧｲﾙ(*.csv)", "すべてのﾌｧｲﾙ(*)" }));
    }

    // A run of three problems with one wrong press, which shows that a wrong press keeps the
    // problem on screen, lets its time run on and decides its mark, even though the right key
    // follows.
    void wholeRunByClickingWithAWrongPress()
    {
        WriteFile("足し算.csv", "3,+,4\r\n5,-,5\r\n2,+,8\r\n");
        // Each line holds left number, operator and right number. The second problem is answered
        // by key 0 and the third by key 10, the two ends of the key range.
        Open();
        Click(Mainform->Button11);
        QCOMPARE(Mainform->windowTitle(), QString("すうゆうちょう－　1もんめ"));
        QCOMPARE(Mainform->Label2->text(), QString("3+4="));
        QVERIFY(!Mainform->Button11->isEnabled() && Mainform->Button12->isEnabled() && Mainform->Button0->isEnabled());

        // 6 is wrong for 3+4: はずれ appears and the same problem waits for another press.
        AnswerAfter(900, 6);
        QCOMPARE(Mainform->Label4->text(), QString("はずれ"));
        // 900 + 350 = 1250 ms since the problem appeared, shown as 1.3. The time of the wrong
        // press is part of it.
        AnswerAfter(350, 7);
        QCOMPARE(Mainform->Label4->text(), QString("あたり"));
        QCOMPARE(Mainform->StatusPanel0->text(), QString("(1.3びょう)"));
        QCOMPARE(Mainform->Label2->text(), QString("5-5="));
        // 350 ms reads 0.4 in the status bar and 0.3 in the results list further down. The two
        // places round the same time differently, and both values are pinned.
        AnswerAfter(350, 0);
        QCOMPARE(Mainform->StatusPanel0->text(), QString("(0.4びょう)"));
        QVERIFY(!KekkaForm->isVisible());
        // The last answer ends the run by itself: the results window, hidden until now, opens
        // without Stop. 75'000 ms is shown as 75.0 seconds, not as minutes.
        AnswerAfter(75'000, 10);

        QVERIFY(KekkaForm->isVisible());
        // The first row has the right answer, 7, but the mark ×, because the first press was
        // wrong.
        QCOMPARE(Rows(), QStringList({ "1|3+4|7|×|1.3", "2|5-5|0|○|0.3", "3|2+8|10|○|75.0" }));
        QVERIFY(Mainform->Button11->isEnabled() && !Mainform->Button12->isEnabled());
        // The name carries the test platform's fixed clock time, so it is the same for each run in
        // these tests.
        QCOMPARE(ResultsFiles(), QStringList({ "kekka20240309140507.csv" }));
        QCOMPARE(KekkaForm->frameGeometry().topLeft(), QPoint(356, 106));
        QCOMPARE(KekkaForm->size(), QSize(400, 356));
        QCOMPARE(KekkaForm->windowTitle(), QString("けっかひょうじ"));
        QVERIFY(KekkaForm->windowFlags() & Qt::WindowStaysOnTopHint);

        // The judgement and the title of the finished run stay on screen. Key 3 would be a wrong
        // answer, so a changed Label4 would show that the press was still judged.
        const QString title = Mainform->windowTitle();
        AnswerAfter(10, 3);
        QCOMPARE(Mainform->windowTitle(), title); // keys after a run change nothing
        QCOMPARE(Mainform->Label4->text(), QString("あたり"));
    }

    // Two runs in one program: the first stopped at once, the second answered, with the results
    // window moved in between.
    void stopBeforeAnyAnswerAndTheWindowKeepsItsPlace()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        Click(Mainform->Button11);
        Click(Mainform->Button12);
        QVERIFY(KekkaForm->isVisible());
        // A problem that was asked but not answered gets no row; the window opens all the same,
        // with its five headers.
        QCOMPARE(Rows(), QStringList());
        QCOMPARE(Headers().size(), 5);
        // This place differs from the first one, (356, 106), so the check further down can tell a
        // kept place from a reset one.
        KekkaForm->move(500, 300);
        Click(KekkaForm->Button1);
        QVERIFY(!KekkaForm->isVisible());
        Click(Mainform->Button11);
        // 500 ms is 0.5 s. The one answer ends the run and opens the window again.
        AnswerAfter(500, 2);
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->pos(), QPoint(500, 300));
        QCOMPARE(Rows(), QStringList({ "1|1+1|2|○|0.5" }));
    }

    // The results window stays open over a second Start. Its rows must be replaced, not added to,
    // and the new run gets a file of its own.
    void resultsWindowStillOpenIsRefreshed()
    {
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        Open();
        Click(Mainform->Button11);
        AnswerAfter(1000, 2);
        Click(Mainform->Button12);
        QCOMPARE(Rows(), QStringList({ "1|1+1|2|○|1.0" }));
        QVERIFY(KekkaForm->isVisible());

        // The new times, 2.0 and 3.0, differ from the old 1.0, so a row left over from the first
        // run would show.
        Click(Mainform->Button11);
        AnswerAfter(2000, 2);
        AnswerAfter(3000, 4);
        QCOMPARE(Rows(), QStringList({ "1|1+1|2|○|2.0", "2|2+2|4|○|3.0" }));
        // Both runs end at the same fixed clock time, although monotonicMs moved on. The names
        // would collide, and "_2" keeps the second file from replacing the first.
        QCOMPARE(ResultsFiles(), QStringList({ "kekka20240309140507.csv", "kekka20240309140507_2.csv" }));
    }

    // A run whose results cannot be saved: one error message, and the results are still shown.
    void resultsFileErrorIsReportedAndTheWindowOpens()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        // Changed only after Open, when the problem file's full path is already set. The problems
        // can still be read, and just the results go to a folder that does not exist.
        m_platform->programFolder = m_dir->File("missing/");
        Click(Mainform->Button11);
        AnswerAfter(1000, 2);
        // The fixture records messages instead of opening boxes. Otherwise the click above would
        // wait in a modal box that nobody answers.
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        QCOMPARE(m_messages[0].text, QString("Invalid filename."));
        QCOMPARE(m_messages[0].caption, QString("数遊帳"));
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(Rows(), QStringList({ "1|1+1|2|○|1.0" })); // the run is shown, though not saved
        QVERIFY2(Mainform->Button11->isEnabled() && !Mainform->Button12->isEnabled(), "the run ends as usual");
    }

    // With color=1 the judgement's colour changes as the answers come. 5 is wrong for 1+1 and
    // leaves black, 2 is right and gives red, 3 is right for 1+2 and gives black again.
    void colourSequence()
    {
        WriteFile("pikuno.ini", "[Setting]\r\ncolor=1\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n1,+,2\r\n");
        Open();
        QCOMPARE(Mainform->GetJudgementColour(), clWindowText);
        Click(Mainform->Button11);
        QList<QColor> painted;
        for (int key : { 5, 2, 3 }) {
            // The time between the answers is of no interest here; the colour is read after each
            // press, before the next one can change it.
            AnswerAfter(10, key);
            painted << Mainform->Label4->palette().color(QPalette::WindowText);
        }
        QCOMPARE(painted, QList<QColor>({ Qt::black, Qt::red, Qt::black }));
    }

    // The notation comes from the settings file, so the captions are already in kanji when Open
    // returns, in all three windows that NotationTexts reads and in the close button.
    void kanjiNotationFromTheSettingsFile()
    {
        WriteFile("pikuno.ini", "[Setting]\r\nkanji=1\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n1,+,2\r\n");
        Open();
        QCOMPARE(NotationTexts(),
            QStringList({ "問題", "結果", "スタート", "ストップ", "数遊帳", "回数", "問題", "答え", "結果", "時間",
                "数遊帳" }));
        QCOMPARE(KekkaForm->Button1->text(), QString("とじる"));
        Click(Mainform->Button11);
        QCOMPARE(Mainform->windowTitle(), QString("数遊帳－　1問目"));
        // 1250 ms gives 1.3 as in the kana run: the notation changes the unit's word, not the
        // number.
        AnswerAfter(1250, 2);
        QCOMPARE(Mainform->Label4->text(), QString("当たり"));
        QCOMPARE(Mainform->StatusPanel0->text(), QString("(1.3秒)"));
    }

    // A missing problem file is noticed at Start, not at Open. The failed Start must leave the
    // buttons, the title and the problem label as they were.
    void missingProblemFileWarnsAndChangesNothing()
    {
        Open();
        Click(Mainform->Button11);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("warning"));
        QCOMPARE(m_messages[0].text, QString("問題ファイルが見つかりません！"));
        QCOMPARE(m_messages[0].caption, QString("警告"));
        // The number keys have to stay disabled as well, since no problem is there to answer.
        QVERIFY(Mainform->Button11->isEnabled() && !Mainform->Button12->isEnabled() && !Mainform->Button1->isEnabled());
        QCOMPARE(Mainform->windowTitle(), QString("すうゆうちょう"));
        QCOMPARE(Mainform->Label2->text(), QString());
    }

    void presets_data()
    {
        QTest::addColumn<int>("preset"); // 0 Large, 1 Standard, 2 Small
        QTest::addColumn<QSize>("window");
        // The left edges of the three key columns, and after them the tops of the four key rows.
        // CellOfKey picks one of each for a key.
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QSize>("key");
        QTest::addColumn<int>("keyPixels");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QRect>("stop");
        // Start's and Stop's designed size is the preset's; すたーと and すとっぷ do not fit their buttons
        // at 43 and 21 px with the style's margin around them, and are drawn in the largest size that does.
        QTest::addColumn<int>("startFitted");
        QTest::addColumn<int>("stopFitted");
        QTest::addColumn<QList<int>>("labels"); // Label1 to Label4: left, top, pixels each

        // The rows are 116 apart, but the last is 126 below the third, so the tops are listed and
        // not worked out from a step.
        QTest::newRow("large") << 0 << QSize(1004, 580) << QList<int> { 352, 562, 772 }
                               << QList<int> { 8, 124, 240, 366 } << QSize(200, 100) << 32 << QRect(16, 366, 153, 100)
                               << QRect(184, 366, 153, 100) << 40 << 41
                               << QList<int> { 8, 8, 27, 16, 48, 64, 8, 160, 27, 16, 200, 64 };
        // The labels stand where Large puts them, with the same font sizes; only the keys, Start
        // and Stop and the window differ.
        QTest::newRow("standard") << 1 << QSize(640, 460) << QList<int> { 352, 448, 536 }
                                  << QList<int> { 8, 104, 200, 296 } << QSize(80, 85) << 32 << QRect(16, 296, 153, 85)
                                  << QRect(184, 296, 153, 85) << 37 << 37
                                  << QList<int> { 8, 8, 27, 16, 48, 64, 8, 160, 27, 16, 200, 64 };
        // About half of Standard. Odd numbers round down: the labels' 27 px become 13. The last
        // row is 40 below the third and not 48 like the others.
        QTest::newRow("small") << 2 << QSize(320, 260) << QList<int> { 176, 224, 268 } << QList<int> { 4, 52, 100, 140 }
                               << QSize(40, 32) << 16 << QRect(8, 150, 76, 32) << QRect(92, 150, 76, 32) << 19 << 19
                               << QList<int> { 4, 4, 13, 8, 24, 32, 4, 80, 13, 8, 100, 32 };
    }

    // Applies a preset in the middle of a run and checks the geometry, and that the run itself
    // does not notice.
    void presets()
    {
        QFETCH(int, preset);
        QFETCH(QSize, window);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        QFETCH(QSize, key);
        QFETCH(int, keyPixels);
        QFETCH(QRect, start);
        QFETCH(QRect, stop);
        QFETCH(int, startFitted);
        QFETCH(int, stopFitted);
        QFETCH(QList<int>, labels);

        // Two problems, so that one is still open after the first answer and the run has something
        // to lose.
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        Open();
        Click(Mainform->Button11);
        AnswerAfter(100, 2);
        // Taken before the size changes, to be compared after it.
        const QString title = Mainform->windowTitle();
        const QString judgement = Mainform->Label4->text();
        // Start from another preset, so that nothing is left as designed by chance.
        (preset == 2 ? Mainform->L1 : Mainform->S2)->trigger();
        (preset == 0 ? Mainform->L1 : preset == 1 ? Mainform->M1 : Mainform->S2)->trigger();

        QCOMPARE(OuterSize(Mainform), window);
        // The window grows or shrinks to the right and downwards; its top left corner does not
        // move.
        QCOMPARE(Mainform->frameGeometry().topLeft(), QPoint(200, 129));
        for (int k = 0; k <= 10; ++k) {
            const KeyCell cell = CellOfKey(k);
            // Key 10 is in the second column and the last row: with Small that is (224, 140), 40 ×
            // 32.
            QCOMPARE(Mainform->Key(k)->geometry(), QRect(QPoint(columns[cell.column], rows[cell.row]), key));
            QCOMPARE(Mainform->Key(k)->font().pixelSize(), keyPixels);
        }
        QCOMPARE(Mainform->Button11->geometry(), start);
        QCOMPARE(Mainform->Button12->geometry(), stop);
        // The size after fitting, not the preset's own: すたーと with Large is designed for 43 px and
        // drawn in 40.
        QCOMPARE(Mainform->Button11->font().pixelSize(), startFitted);
        QCOMPARE(Mainform->Button12->font().pixelSize(), stopFitted);
        TLabel* texts[] = { Mainform->Label1, Mainform->Label2, Mainform->Label3, Mainform->Label4 };
        // `labels` has three numbers a label, so Label3 (i = 2) reads entries 6, 7 and 8: left 8,
        // top 160, 27 px for Large.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(texts[i]->pos(), QPoint(labels[i * 3], labels[i * 3 + 1]));
            QCOMPARE(texts[i]->font().pixelSize(), labels[i * 3 + 2]);
        }
        // Nothing else changes: the run goes on.
        QCOMPARE(Mainform->windowTitle(), title);
        QCOMPARE(Mainform->Label4->text(), judgement);
        QVERIFY(Mainform->Button12->isEnabled());
        // 2+2 is the last problem. The results open only if the run was still waiting for this
        // very answer.
        AnswerAfter(100, 4);
        QVERIFY(KekkaForm->isVisible());
    }

    // Four sizes times two notations, eight rows.
    void captionsFitTheirButtons_data()
    {
        QTest::addColumn<int>("preset"); // -1 as designed, 0 Large, 1 Standard, 2 Small
        QTest::addColumn<bool>("kanji");
        const char* names[] = { "designed", "large", "standard", "small" };
        // -1 stands for the designed layout, for which there is no menu item. Hence the + 1 where
        // the name is looked up.
        for (int preset = -1; preset <= 2; ++preset) {
            for (const bool kanji : { false, true })
                QTest::addRow("%s %s", names[preset + 1], kanji ? "kanji" : "kana") << preset << kanji;
        }
    }

    // Every key and Start and Stop: the caption is drawn in its designed size where that fits the
    // button, else in the largest size that fits; whichever of the caption and the size came last.
    void captionsFitTheirButtons()
    {
        QFETCH(int, preset);
        QFETCH(bool, kanji);
        // Both arrays are in the order of the preset number, Large, Standard, Small. They have to
        // stay in step, since one gives the expected size and the other the menu item.
        const SizePreset* presets[] = { &kLarge, &kStandard, &kSmall };
        QAction* items[] = { Mainform->L1, Mainform->M1, Mainform->S2 };
        // The designed sizes are given in pixels and the presets in points, so only the latter are
        // converted.
        const int keyPixels = preset < 0 ? 43 : PointsToPixels(presets[preset]->keyPoints);
        const int startPixels = preset < 0 ? 32 : PointsToPixels(presets[preset]->startStop.points);
        // Checks Button0 to Button12, where 11 is Start and 12 is Stop. A failed check returns
        // from this lambda only, so its callers have to ask currentTestFailed before they go on.
        auto checkEveryButton = [&](const char* when) {
            for (int b = 0; b <= 12; ++b) {
                const auto* button = Mainform->findChild<QPushButton*>(QStringLiteral("Button%1").arg(b));
                // The label of a failure: it names the step, the button, its caption and its size,
                // because one row checks thirteen buttons.
                const QByteArray what = QStringLiteral("%1: Button%2 \"%3\" at %4 px")
                                            .arg(QString::fromUtf8(when))
                                            .arg(b)
                                            .arg(button->text())
                                            .arg(button->font().pixelSize())
                                            .toUtf8();
                QVERIFY2(CaptionFits(button, button->font()), what.constData());
                if (QTest::currentTestFailed())
                    return;
                // A copy of the button's own font with only the pixel size changed, so that family
                // and weight are measured as they are drawn.
                QFont font = button->font();
                font.setPixelSize(b <= 10 ? keyPixels : startPixels);
                if (CaptionFits(button, font)) {
                    QVERIFY2(button->font().pixelSize() == font.pixelSize(), what.constData()); // as designed
                } else {
                    // One pixel more must no longer fit. すたーと with Standard is designed for 43 and
                    // drawn in 37, so 38 has to be too large.
                    font.setPixelSize(button->font().pixelSize() + 1);
                    QVERIFY2(!CaptionFits(button, font), what.constData()); // no larger size fits
                }
                if (QTest::currentTestFailed())
                    return;
            }
        };
        Open();
        // The other notation first, so that the sizes below are fitted to the wrong captions and
        // the second ApplyNotation has to fit them again.
        Mainform->ApplyNotation(!kanji);
        if (preset >= 0) {
            (preset == 2 ? Mainform->L1 : Mainform->S2)->trigger();
            // The line above chose a different preset, so this one really changes the size.
            items[preset]->trigger();
        }
        Mainform->ApplyNotation(kanji);
        checkEveryButton("the notation over the size");
        // The opposite order: the captions are already right and the size changes under them. The
        // designed layout has no menu item to come back by, so it is checked only once.
        if (preset >= 0 && !QTest::currentTestFailed()) {
            (preset == 2 ? Mainform->L1 : Mainform->S2)->trigger();
            items[preset]->trigger();
            checkEveryButton("the size over the notation");
        }
    }

    // Whatever frame the window manager tells, no key or button is cut: the window keeps its outer
    // size where the frame leaves the layout room enough, and grows to what the layout needs (its
    // controls, with as much room right and below as it leaves left and above) where it would not. A
    // window manager that tells no frame leaves the client at the outer size.
    void noKeyOrButtonIsCutWhateverTheFrame_data()
    {
        // Each row gives a preset, a frame and the client size to expect. An empty client size
        // makes the test work out what the layout needs.
        QTest::addColumn<int>("preset"); // -1 as designed, 0 Large, 1 Standard, 2 Small
        QTest::addColumn<bool>("told");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("client"); // empty: what the layout needs

        // QMargins takes left, top, right, bottom. From 640 × 460 this leaves 640 - 2 = 638 by 460
        // - 25 = 435, the first row's client size.
        const QMargins openbox(1, 20, 1, 5);
        // The whole window Weston's Xwayland manager frames a window in, its shadow included.
        const QMargins weston(38, 59, 38, 38);
        QTest::newRow("designed, openbox") << -1 << true << openbox << QSize(638, 435);
        // 640 - 76 leaves 564, but key 3 ends at 536 + 80 = 616, so the window has to grow.
        QTest::newRow("designed, Weston's window with its shadow") << -1 << true << weston << QSize();
        QTest::newRow("designed, no frame told") << -1 << false << QMargins() << QSize(640, 460);
        QTest::newRow("large, openbox") << 0 << true << openbox << QSize(1002, 555);
        QTest::newRow("large, Weston's window with its shadow") << 0 << true << weston << QSize();
        QTest::newRow("standard, Weston's window with its shadow") << 1 << true << weston << QSize();
        QTest::newRow("small, openbox") << 2 << true << openbox << QSize(318, 235);
        QTest::newRow("small, Weston's window with its shadow") << 2 << true << weston << QSize();
        QTest::newRow("small, no frame told") << 2 << false << QMargins() << QSize(320, 260);
        // 320 - 400 is negative: the outer size cannot be kept at all, and the layout's own need
        // decides.
        QTest::newRow("small, a frame wider than the window") << 2 << true << QMargins(200, 200, 200, 200) << QSize();
    }

    // Opens the windows under a made-up frame, then checks that the controls lie inside the
    // central widget and that the client has the expected size.
    void noKeyOrButtonIsCutWhateverTheFrame()
    {
        QFETCH(int, preset);
        QFETCH(bool, told);
        QFETCH(QMargins, frame);
        QFETCH(QSize, client);
        // init has already built windows with the fixture's frame. They are built again so that
        // the answer below holds from their first size on.
        DestroyWindows();
        // nullopt means that no frame is known, which is different from a frame of width 0. The
        // values are captured by copy because the hook can still be asked after this function has
        // returned.
        TestHooks::TellWindowFrames(
            [told, frame](const QWidget*) { return told ? std::optional(frame) : std::nullopt; });
        CreateWindows();
        Open();
        if (preset >= 0)
            (preset == 0 ? Mainform->L1 : preset == 1 ? Mainform->M1 : Mainform->S2)->trigger();

        // The controls that must not be cut, among them the progress cell, which takes the last
        // place of the key grid.
        QList<QWidget*> controls { Mainform->Button11, Mainform->Button12, Mainform->Progress };
        for (int k = 0; k <= 10; ++k)
            controls << Mainform->Key(k);
        const QWidget* central = Mainform->centralWidget();
        const QRect room(QPoint(0, 0), central->size());
        // contains is true only if the whole rectangle lies inside. Touching the edge is allowed,
        // one pixel beyond is not.
        for (const QWidget* control : controls)
            QVERIFY2(room.contains(control->geometry()),
                qPrintable(QString("%1 is cut: it stands at %2,%3 %4x%5 in %6x%7")
                               .arg(control->objectName())
                               .arg(control->x())
                               .arg(control->y())
                               .arg(control->width())
                               .arg(control->height())
                               .arg(room.width())
                               .arg(room.height())));
        // The size the layout needs: the union of the controls, plus the smallest distance to the
        // left or top as margin on the right and below. As designed the width is 616 + 8 = 624.
        if (client.isEmpty()) {
            QRect taken;
            int margin = INT_MAX;
            for (const QWidget* control : controls + QList<QWidget*> { Mainform->Label1, Mainform->Label3 }) {
                // The union of a null rectangle and another one is the other, so `taken` needs no
                // special first step.
                taken |= control->geometry();
                margin = std::min({ margin, control->x(), control->y() });
            }
            // QRect's right() and bottom() name the last pixel inside, hence the + 1. The menu bar
            // and the status bar share the client area with the central widget, so the height
            // includes them.
            client = QSize(taken.right() + 1 + margin,
                Mainform->menuBar()->height() + taken.bottom() + 1 + margin + Mainform->StatusBar1->height());
        }
        QCOMPARE(Mainform->size(), client);
        // The central widget gets just what the two bars leave. A right client size alone would
        // not show a bar that took too much.
        QCOMPARE(central->height(), client.height() - Mainform->menuBar()->height() - Mainform->StatusBar1->height());
    }

    // A new problem file is shown in the status bar at once but used only from the next Start; the
    // run in progress keeps the problems it has read.
    void choosingAProblemFileDuringARun()
    {
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        WriteFile("引き算.csv", "9,-,1\r\n");
        Open();
        Click(Mainform->Button11);
        // Answers only for OpenDialog1. Another dialog would get nullopt, a cancel, and the check
        // of StatusPanel1 would fail.
        TestHooks::AnswerFileDialogs([this](const OpenDialogSetup& dialog) -> std::optional<QString> {
            if (&dialog != &Mainform->OpenDialog1)
                return std::nullopt;
            return Folder() + "引き算.csv";
        });
        Mainform->N3->trigger();
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "引き算.csv");
        QCOMPARE(Mainform->Label2->text(), QString("1+1="));
        AnswerAfter(100, 2);
        AnswerAfter(100, 4);
        // Both problems of the old file were asked, although the new file has just one.
        QCOMPARE(Rows().size(), 2);
        Click(Mainform->Button11);
        QCOMPARE(Mainform->Label2->text(), QString("9-1="));

        // nullopt is what a cancelled dialog returns.
        TestHooks::AnswerFileDialogs([](const OpenDialogSetup&) { return std::nullopt; });
        Mainform->N3->trigger();
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "引き算.csv"); // cancel changes nothing
    }

    // The options dialog shows the state in use, and a save writes the file and takes the new
    // notation over in the windows, even during a run.
    void optionsShowTheStateAndSaveIt()
    {
        // A comment line and a single key, to see what a save does with content that is not its
        // own and with keys that are missing.
        WriteFile("pikuno.ini", "; mine\r\n[Setting]\r\nkanji=0\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        Open();
        TestHooks::AnswerFileDialogs(
            [this](const OpenDialogSetup&) { return std::optional<QString>(Folder() + "引き算.csv"); });
        Mainform->N3->trigger();
        Mainform->O1->trigger();
        QVERIFY(OpForm->isVisible());
        // The path comes from the choice in the main window. It has not been written to the
        // settings file yet.
        QCOMPARE(OpForm->Edit1->text(), Folder() + "引き算.csv");
        QVERIFY(!OpForm->CheckBox1->isChecked() && OpForm->CheckBox2->isChecked());
        QVERIFY(!OpForm->CheckBox3->isChecked() && !OpForm->CheckBox4->isChecked());

        // A save during a run switches the notation at once.
        user.problemFile = m_dir->File("足し算.csv");
        // The file in use now differs from the one in Edit1, so the checks after the save can tell
        // which path went where.
        Click(Mainform->Button11);
        OpForm->CheckBox1->setChecked(true);
        OpForm->CheckBox4->setChecked(true);
        Click(OpForm->Button2);
        QVERIFY(!OpForm->isVisible());
        // Compared byte for byte. The comment line and the CRLF line ends are kept, kanji changes
        // in its place, the missing keys and the [File] section are added behind it, and the path
        // is Edit1's, not written as UTF-8.
        QCOMPARE(ReadBytes(m_dir->File("pikuno.ini")),
            "; mine\r\n[Setting]\r\nkanji=1\r\noutput=1\r\nshuffle=0\r\ncolor=1\r\n[File]\r\nini=" + m_dir->Path()
                + "\x88\xF8\x82\xAB\x8E\x5A.csv\r\n");
        QVERIFY(user.kanji && user.color);
        QCOMPARE(user.problemFile, m_dir->File("足し算.csv")); // the file in use stays
        // The new notation sets the plain name, without a problem number, although a run is on.
        // The next answer brings the number back, as the check further down shows.
        QCOMPARE(Mainform->windowTitle(), QString("数遊帳"));
        QCOMPARE(Mainform->Label1->text(), QString("問題"));
        QCOMPARE(AboutBox->ProductName->text(), QString("数遊帳"));
        AnswerAfter(100, 2);
        // 1+1 was answered under the new notation, so both the title and the judgement are in
        // kanji from here on.
        QCOMPARE(Mainform->windowTitle(), QString("数遊帳－　2問目"));
        QCOMPARE(Mainform->Label4->text(), QString("当たり"));
    }

    // Closing without a save drops the edits. O1 on an open dialog keeps them; O1 after a close
    // loads the state in use again.
    void optionsCloseDiscardsAndReopenKeepsEdits()
    {
        Open();
        Mainform->O1->trigger();
        // The dialog is centred over the main window by whole-number division: 231 / 2 = 115 and
        // 241 / 2 = 120, so it stands at (315, 249).
        const QPoint first = OpForm->pos();
        // Offscreen frames are 2 pixels wide: the dialog's outer size is 409 × 219, the main window's 640 × 460.
        QCOMPARE(first, QPoint(200 + (640 - 409) / 2, 129 + (460 - 219) / 2));
        QCOMPARE(OpForm->size(), QSize(405, 215));
        // This path is not the one in use, so a reload by the second O1 would be seen.
        OpForm->Edit1->setText("/elsewhere.csv");
        Mainform->O1->trigger();
        QCOMPARE(OpForm->Edit1->text(), QString("/elsewhere.csv")); // a second O1 only brings it to the front
        OpForm->CheckBox1->setChecked(true);
        Click(OpForm->Button1);
        QVERIFY(!OpForm->isVisible());
        QVERIFY(!std::filesystem::exists(m_dir->File("pikuno.ini")));
        QVERIFY(!user.kanji);
        // Moved while hidden. The next opening must use this place instead of centring the dialog
        // again.
        OpForm->move(first + QPoint(30, 40));
        Mainform->O1->trigger();
        QCOMPARE(OpForm->Edit1->text(), Folder() + "足し算.csv");
        QVERIFY(!OpForm->CheckBox1->isChecked());
        QCOMPARE(OpForm->pos(), first + QPoint(30, 40));
        // Without a default button, Enter in the path field presses none of the three, so it
        // neither saves nor closes by accident.
        for (QPushButton* b : { OpForm->Button1, OpForm->Button2, OpForm->Button3 })
            QVERIFY(!b->isDefault() && !b->autoDefault());
    }

    // A save that fails keeps the dialog open with the edits in it and leaves the state and the
    // captions alone, so the user can try again.
    void failedSaveReportsAndChangesNothing()
    {
        Open();
        Mainform->O1->trigger();
        // The settings path is built from this folder when the save happens, as the message below
        // shows.
        m_platform->programFolder = m_dir->File("missing/");
        OpForm->CheckBox1->setChecked(true);
        Click(OpForm->Button2);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text, QString::fromStdString(m_dir->File("missing/pikuno.ini") + " に書き込めません."));
        QCOMPARE(m_messages[0].caption, QString("数遊帳"));
        QVERIFY(OpForm->isVisible());
        QVERIFY(OpForm->CheckBox1->isChecked());
        QVERIFY(!user.kanji);
        // The box is ticked, but the notation in use changes only after a write that worked.
        QCOMPARE(Mainform->Label1->text(), QString("もんだい"));
    }

    // Opens the about box under the kanji notation and closes it with the keyboard.
    void aboutBox()
    {
        WriteFile("pikuno.ini", "[Setting]\r\nkanji=1\r\n");
        Open();
        Mainform->About1->trigger();
        QVERIFY(AboutBox->isVisible());
        QCOMPARE(AboutBox->windowTitle(), QString("バージョン情報"));
        QCOMPARE(AboutBox->ProductName->text(), QString("数遊帳"));
        QCOMPARE(AboutBox->Version->text(), QString("Version 1.01"));
        QVERIFY(AboutBox->Copyright->text().startsWith("Copyright"));
        QVERIFY(AboutBox->OKButton->isDefault());
        QCOMPARE(AboutBox->size(), QSize(314, 165));
        // The offscreen frame adds 4 to both sides of 314 × 165. (640 - 318) / 2 = 161 and (460 -
        // 169) / 2 = 145 place it at (361, 274).
        QCOMPARE(AboutBox->pos(), QPoint(200 + (640 - 318) / 2, 129 + (460 - 169) / 2));
        // Return goes to the box and not to the button: it works because OKButton is the default
        // button.
        QTest::keyClick(AboutBox, Qt::Key_Return);
        QVERIFY(!AboutBox->isVisible());
    }

    // Looks at the real file dialog instead of a hooked answer: its texts, its flag and that it
    // exists only while it is open.
    void fileDialogIsMadeWhenItRunsAndSpeaksJapanese()
    {
        // The button texts come from Qt's own translation file. Where that is not installed they
        // would be English, and the test would fail for no fault of the program.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
            QSKIP("Qt's Japanese translation is not installed");
        Open();
        QVERIFY(Mainform->findChildren<QFileDialog*>().isEmpty()); // nothing kept from start-up
        QString title;
        QStringList buttons;
        bool onTop = false;
        // The values are copied out while the dialog is open, since it no longer exists when N3's
        // trigger returns.
        AtNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // This leaves only the check. AtNextModal still rejects the dialog, so a failure
            // cannot hang the test.
            QVERIFY(dialog != nullptr);
            title = dialog->windowTitle();
            onTop = dialog->windowFlags() & Qt::WindowStaysOnTopHint;
            for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
                buttons << b->text();
        });
        Mainform->N3->trigger();
        QCOMPARE(title, QString("開く"));
        // The order of the buttons depends on the style and the desktop, so they are compared
        // sorted.
        buttons.sort();
        QCOMPARE(buttons, QStringList({ "キャンセル", "開く(&O)" }));
        QVERIFY(onTop);
        QVERIFY(Mainform->findChildren<QFileDialog*>().isEmpty()); // let go when it closed
        // AtNextModal closes the dialog with a cancel, and the file in use stays.
        QCOMPARE(Mainform->StatusPanel1->text(), Folder() + "足し算.csv");
    }

    void messageBoxesOpenAboveEveryWindow()
    {
        // Turns the recording off, so that real boxes open for this test.
        TestHooks::RecordMessages(nullptr);
        Open();
        bool onTop = false;
        bool modal = false;
        AtNextModal([&](QWidget* box) {
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            modal = box->windowModality() == Qt::ApplicationModal;
        });
        // Returns only after the box is closed. AtNextModal therefore has to be set up above, and
        // both flags are known on the next line.
        Click(Mainform->Button11); // no problem file: the warning box
        QVERIFY(onTop && modal);
    }

    void filesNotReadAreLoggedWithWhy()
    {
        // A settings file too large to read, and a problem file that is a pipe: the pupil sees the
        // designed warning; the log (pikuno.files) says which file and why.
        QLoggingCategory::setFilterRules("pikuno.files.info=true");
        // ignoreMessage also expects: the test fails if the message never comes. It must be called
        // before the step that logs.
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression("^settings file not read, defaults used: .*/pikuno\\.ini ファイルが大きすぎます$"));
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^problem file not read: .*/pipe\\.csv ふつうのファイルではありません$"));
        // 1,048,577 bytes, one more than 1 MiB. Semicolons make it one long comment line, so only
        // the size is wrong with it.
        WriteFile("pikuno.ini", std::string((1u << 20) + 1, ';'));
        // Opening a pipe for reading waits until somebody writes to it. A plain open would hang at
        // Start, so the kind of file has to be noticed first.
        QVERIFY(::mkfifo(m_dir->File("pipe.csv").c_str(), 0644) == 0);
        Open();
        // After Open, which would have set the default file in its place.
        Mainform->UseProblemFile(Folder() + "pipe.csv");
        Click(Mainform->Button11);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text, QString("問題ファイルを読み込めません！"));
        // The rules apply to the whole process; without this, later tests would log as well.
        QLoggingCategory::setFilterRules({});
    }

    // Asks for help three times, with less luck each time: no pages, pages that a browser opens,
    // pages but no browser.
    void helpWithoutAViewerOpensThePagesInTheBrowser()
    {
        // Each way the help falls short is told on pikuno.help, when that is turned on.
        QLoggingCategory::setFilterRules("pikuno.help.info=true");
        const QRegularExpression noViewer("^no application opens \".*/pikuno\\.chm\"$");
        const QRegularExpression noPages("^no help pages at \".*/help/index\\.html\"$");
        const QRegularExpression noBrowser("^no browser opens \".*/help/index\\.html\"$");
        // The first call logs no viewer and no pages, the second no viewer, the third no viewer
        // and no browser: five messages.
        for (const QRegularExpression* expected : { &noViewer, &noPages, &noViewer, &noViewer, &noBrowser })
            QTest::ignoreMessage(QtInfoMsg, *expected);
        QStringList asked;
        // The hook stands in for the desktop. True means that an application took the document,
        // false that none did.
        TestHooks::CatchOpenedDocuments([&asked](const QString& path) {
            asked << path;
            return path.endsWith(".html"); // a browser, but nothing for compiled help
        });
        WriteFile("pikuno.chm", "ITSF");
        Open();
        Mainform->Help2->trigger();
        QCOMPARE(m_messages.size(), size_t(1));
        QVERIFY(m_messages[0].text.contains("xchm"));
        QVERIFY(m_messages[0].text.contains("help"));
        QCOMPARE(asked, QStringList({ Folder() + "pikuno.chm" })); // no pages beside it: nothing more

        std::filesystem::create_directory(m_dir->File("help"));
        WriteFile("help/index.html", "<html></html>");
        // Only what the second call opens should be in the list.
        asked.clear();
        Mainform->Help2->trigger();
        QCOMPARE(m_messages.size(), size_t(2));
        QVERIFY(m_messages[1].text.contains("ブラウザー"));
        QCOMPARE(asked, QStringList({ Folder() + "pikuno.chm", Folder() + "help/index.html" }));

        // No browser either: the last box says where the pages are.
        TestHooks::CatchOpenedDocuments([](const QString&) { return false; });
        Mainform->Help2->trigger();
        // The third call adds two boxes, one for the missing viewer and one with the place of the
        // pages: 2 + 2 = 4.
        QCOMPARE(m_messages.size(), size_t(4));
        QCOMPARE(m_messages[3].text,
            "ブラウザーも見つかりません。ヘルプのページは次の場所にあります：\n" + Folder() + "help/index.html");
        QLoggingCategory::setFilterRules({});
    }

    // Each row writes at most one file. The first part of its path selects the faked folder:
    // "home" and "data" for data, "config" and "etc" for configuration.
    void desktopAssociations_data()
    {
        QTest::addColumn<QString>("where"); // the file to write, under the fake XDG folders
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("nothing") << QString() << QString() << false;
        QTest::newRow("default that is not installed") << "config/mimeapps.list"
                                                       << "[Default Applications]\napplication/x-chm=gone.desktop;\n"
                                                       << false;
        // The entry that is not installed is passed over and the next in the list counts. The row
        // before has only that entry and finds nothing.
        QTest::newRow("default that is installed")
            << "config/mimeapps.list"
            << "[Default Applications]\napplication/x-chm=gone.desktop;plain.desktop\n"
            << true;
        QTest::newRow("added association") << "etc/mimeapps.list"
                                           << "[Added Associations]\napplication/vnd.ms-htmlhelp=plain.desktop;\n"
                                           << true;
        QTest::newRow("desktop entry")
            << "data/applications/viewer.desktop"
            << "[Desktop Entry]\nName=V\nExec=v %f\nMimeType=text/plain;application/vnd.ms-htmlhelp;\n"
            << true;
        QTest::newRow("entry for other types") << "data/applications/viewer.desktop"
                                               << "[Desktop Entry]\nName=V\nExec=v %f\nMimeType=text/plain;\n"
                                               << false;
        // Entries in subfolders count, and the last type needs no semicolon after it.
        QTest::newRow("alias in a subfolder") << "home/applications/kde/chm.desktop"
                                              << "[Desktop Entry]\nName=V\nExec=v\nMimeType=application/x-chm\n"
                                              << true;
    }

    // Points the four XDG variables into the test folder, so that the applications installed on
    // the machine cannot change the result.
    void desktopAssociations()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        // Each variable takes the folder at the same index, so the two arrays have to stay in
        // step.
        const QByteArray vars[] = { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" };
        const QString folders[] = { "home", "data", "config", "etc" };
        QByteArray saved[4];
        for (int i = 0; i < 4; ++i) {
            // A variable that was not set is saved as empty and comes back empty, which the XDG
            // rules treat like not set.
            saved[i] = qgetenv(vars[i]);
            qputenv(vars[i], (Folder() + folders[i]).toUtf8());
        }
        // An application that claims no type, for the associations to name.
        std::filesystem::create_directories(m_dir->File("data/applications"));
        WriteFile("data/applications/plain.desktop", "[Desktop Entry]\nName=P\nExec=p\n");
        if (!where.isEmpty()) {
            // The row may name a folder that does not exist yet, such as home/applications/kde.
            std::filesystem::create_directories(std::filesystem::path(m_dir->File(where.toStdString())).parent_path());
            WriteFile(where.toStdString(), text.toStdString());
        }
        // The types the MIME database gives a .chm file: its name and its alias.
        const bool result = DesktopHasApplicationFor({ "application/vnd.ms-htmlhelp", "application/x-chm" });
        // Restored before the comparison: a failed QCOMPARE leaves the function, and the faked
        // folders would stay for the rows after it.
        for (int i = 0; i < 4; ++i)
            qputenv(vars[i], saved[i]);
        QCOMPARE(result, opens);
    }

    // The Enter that answers the last problem, pressed once more or held, does not close the results
    // before the pupil has seen them: とじる takes a key only after a moment, and never a held one.
    void resultsStayForAMoment_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("closes");
        // Three keys times four moments, twelve rows. One millisecond before the moment must not
        // close, the moment itself must.
        for (const auto& [name, key] : { std::pair("Enter", Qt::Key_Return), std::pair("keypad Enter", Qt::Key_Enter),
                 std::pair("Space", Qt::Key_Space) }) {
            const QByteArray n(name);
            QTest::newRow(n + " at once") << int(key) << 0 << false << false;
            QTest::newRow(n + " just before the moment")
                << int(key) << TKekkaForm::kCloseMomentMs - 1 << false << false;
            QTest::newRow(n + " after the moment") << int(key) << TKekkaForm::kCloseMomentMs << false << true;
            // Five seconds later the time alone would allow a close; it is the repeat flag that
            // forbids it.
            QTest::newRow(n + " held after the moment") << int(key) << 5000 << true << false;
        }
    }
    void resultsStayForAMoment()
    {
        QFETCH(int, key);
        QFETCH(int, afterMs);
        QFETCH(bool, held);
        QFETCH(bool, closes);
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        Click(Mainform->Button11);
        QTest::keyClick(Mainform, Qt::Key_2);
        QTest::keyClick(Mainform, Qt::Key_Return); // the pause after "2" is not waited for
        // Waits with the event loop running, so that it does not matter whether the window opens
        // during the key press or just after it.
        QTRY_VERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->focusWidget(), static_cast<QWidget*>(KekkaForm->Button1));
        // The moment is measured on the platform's clock, so no real waiting is needed to reach
        // it.
        m_platform->monotonicMs += afterMs;
        const auto k = static_cast<Qt::Key>(key);
        const QString text = k == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        // Built by hand because the last argument marks the event as the repeat of a held key,
        // which QTest::keyClick does not offer. The text is what the real key would send.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text, held);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text, held);
        QApplication::sendEvent(KekkaForm->Button1, &press);
        QApplication::sendEvent(KekkaForm->Button1, &release);
        // An accepted key may close the window a little later, so this branch waits. In the other
        // branch isDown would show a press that was taken and has yet to become a click.
        if (closes) {
            QTRY_VERIFY(!KekkaForm->isVisible());
        } else { // not pressed, not even on its way to a click
            QVERIFY(KekkaForm->isVisible());
            QVERIFY(!KekkaForm->Button1->isDown());
        }
        // A click closes it at any moment.
        if (!closes) {
            Click(KekkaForm->Button1);
            QVERIFY(!KekkaForm->isVisible());
        }
    }

    // How the keyboard is shared between the windows: focus after opening, answers typed into the
    // results window, and Enter and Esc outside a run.
    void keyboardDetails()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        QCOMPARE(Mainform->StatusBar1->height(), 19);
        // Enter presses the focused button, as Space does.
        Mainform->Button11->setFocus();
        // The key goes to the window and reaches Start through the focus. Start may be pressed
        // with a short delay, hence the wait.
        QTest::keyClick(Mainform, Qt::Key_Return);
        QTRY_VERIFY(Mainform->Button12->isEnabled());
        Click(Mainform->Button12);
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->focusWidget(), static_cast<QWidget*>(KekkaForm->Button1)); // とじる, not the list
        // A desktop may give the keyboard to the results window, open from the last run, when the
        // pupil clicks the main window below it (Weston does): what is typed there answers during a run.
        Click(Mainform->Button11);
        QVERIFY(KekkaForm->isVisible());
        // 3 is wrong for 1+1. The judgement on the main window shows that the results window
        // passed the key on.
        QTest::keyClick(KekkaForm, Qt::Key_3);
        QCOMPARE(Mainform->Label4->text(), QString("はずれ"));
        QVERIFY(KekkaForm->isVisible()); // and Esc or Enter there would not close it in the middle of a run
        QTest::keyClick(KekkaForm, Qt::Key_2);
        QVERIFY(!Mainform->Button12->isEnabled()); // 1+1 answered: the run is over
        QCOMPARE(Mainform->Label4->text(), QString("あたり"));
        // Outside a run the keys are the window's own: Enter presses the focused とじる, once the pupil
        // has had a moment to see the results.
        KekkaForm->Button1->setFocus();
        // The results were opened at this same clock reading. Without the step とじる would not take
        // the key yet.
        m_platform->monotonicMs += TKekkaForm::kCloseMomentMs;
        QTest::keyClick(KekkaForm->Button1, Qt::Key_Return);
        QTRY_VERIFY(!KekkaForm->isVisible());
        // The options dialog has no cancel button: Esc leaves it open.
        Mainform->O1->trigger();
        QTest::keyClick(OpForm->Edit1, Qt::Key_Escape);
        QVERIFY(OpForm->isVisible());
    }

    // Each row plays a list of steps and compares the results list. A digit other than 1 is judged
    // at once; 1 is held back, because it could be the start of 10.
    void typedAnswers_data()
    {
        QTest::addColumn<QString>("problems"); // the problem file's lines, joined by " "
        QTest::addColumn<QStringList>("steps"); // "+N": the clock goes on N ms; "start", "stop", "pause" (the
                                                // pause timer fires); "kp7": numeric keypad; "ime:１０": an input
                                                // method's commit; "Enter", "Back", "Esc"; any other text: that key
        QTest::addColumn<QStringList>("rows"); // the results list at the end

        QTest::newRow("a digit is judged at once")
            << "3,+,4" << QStringList { "start", "+1200", "7" } << QStringList { "1|3+4|7|○|1.2" };
        // 800 + 300 = 1100 ms. The time runs until the 0, which completes the answer.
        QTest::newRow("1 then 0 is 10") << "5,+,5" << QStringList { "start", "+800", "1", "+300", "0" }
                                        << QStringList { "1|5+5|10|○|1.1" };
        // The first "pause" comes at 999 ms and must do nothing; one millisecond later the 1 is
        // judged. 500 + 999 + 1 = 1500 ms, so the pause is part of the time, and the next problem
        // starts from there.
        QTest::newRow("1 then a pause is 1")
            << "0,+,1 2,+,2" << QStringList { "start", "+500", "1", "+999", "pause", "+1", "pause", "+700", "4" }
            << QStringList { "1|0+1|1|○|1.5", "2|2+2|4|○|0.7" };
        // Enter ends the wait: 400 + 100 = 500 ms.
        QTest::newRow("1 then Enter is 1 at once")
            << "0,+,1" << QStringList { "start", "+400", "1", "+100", "Enter" } << QStringList { "1|0+1|1|○|0.5" };
        // 12 is a single wrong answer, not 1 and then 2. The problem stays, and 10 after 2000 ms
        // is right, with the mark × for the first try.
        QTest::newRow("1 then 2 is 12, judged wrong")
            << "5,+,5" << QStringList { "start", "1", "2", "+2000", "1", "0" } << QStringList { "1|5+5|10|×|2.0" };
        QTest::newRow("Backspace takes the last digit back")
            << "3,+,4" << QStringList { "start", "1", "Back", "+600", "7" } << QStringList { "1|3+4|7|○|0.6" };
        // The pause after Esc finds no digits and judges nothing, so the later 10 still counts as
        // the first try.
        QTest::newRow("Escape clears the digits")
            << "5,+,5" << QStringList { "start", "1", "Esc", "pause", "1", "0" } << QStringList { "1|5+5|10|○|0.0" };
        QTest::newRow("numeric keypad") << "3,+,4 5,+,5" << QStringList { "start", "+300", "kp7", "+900", "kp1", "kp0" }
                                        << QStringList { "1|3+4|7|○|0.3", "2|5+5|10|○|0.9" };
        QTest::newRow("full-width digits from an input method")
            << "3,+,4 5,+,5" << QStringList { "start", "+300", "７", "+400", "ime:１０" }
            << QStringList { "1|3+4|7|○|0.3", "2|5+5|10|○|0.4" };
        // The first 7 and Enter come before Start, the last 7 after the end of the run. None of
        // them is judged or starts a run.
        QTest::newRow("keys outside a run change nothing")
            << "3,+,4" << QStringList { "7", "Enter", "start", "+100", "7", "7" } << QStringList { "1|3+4|7|○|0.1" };
        // The 1 belongs to the stopped run. The 0 is judged alone as wrong; had the 1 been kept,
        // it would have made 10 and the mark would be ○.
        QTest::newRow("digits of a run that ended are forgotten")
            << "5,+,5" << QStringList { "start", "1", "stop", "start", "0", "+100", "1", "0" }
            << QStringList { "1|5+5|10|×|0.1" };
    }

    // Turns each step into an event or a call, ends the run if it is still on, and compares the
    // list.
    void typedAnswers()
    {
        QFETCH(QString, problems);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        // A space in the row stands for a line end, so "0,+,1 2,+,2" becomes a file of two lines.
        WriteFile("足し算.csv", problems.replace(' ', "\r\n").toStdString() + "\r\n");
        Open();
        QWidget* target = Mainform->Button1; // a key has the keyboard, as after a click
        for (const QString& step : steps) {
            if (step.startsWith('+')) {
                m_platform->monotonicMs += step.mid(1).toInt();
            } else if (step == "start") {
                Click(Mainform->Button11);
            } else if (step == "stop") {
                Click(Mainform->Button12);
            } else if (step == "pause") {
                // Calls the timer's slot directly. The slot looks at the platform's clock itself,
                // which is why a call at 999 ms can be without effect.
                Mainform->TypedPauseElapsed();
            } else if (step.startsWith("ime:")) {
                // The whole text arrives in one commit, without key events, so "１０" has to be
                // taken as two digits.
                QInputMethodEvent commit;
                commit.setCommitString(step.mid(4));
                QApplication::sendEvent(Mainform, &commit);
            } else if (step.startsWith("kp")) {
                // The keypad digit has the same key code as the one in the top row; only the
                // modifier differs.
                QTest::keyClick(target, Qt::Key(Qt::Key_0 + step.mid(2).toInt()), Qt::KeypadModifier);
            } else {
                const std::map<QString, Qt::Key> named { { "Enter", Qt::Key_Return }, { "Back", Qt::Key_Backspace },
                    { "Esc", Qt::Key_Escape } };
                const auto found = named.find(step);
                const bool ascii = step.size() == 1 && step[0] >= u'0' && step[0] <= u'9';
                // A full-width digit comes as text with no key code of its own.
                const int key = found != named.end() ? found->second
                    : ascii                          ? Qt::Key_0 + step.toInt()
                                                     : Qt::Key_unknown;
                // Named keys are sent without text and digits with it. A full-width digit can be
                // recognised by its text alone, since its key code is unknown.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, found != named.end() ? QString() : step);
                QApplication::sendEvent(target, &press);
            }
        }
        // A run that all its problems have ended is over already, and Stop is disabled then; Click
        // would report that as a failure.
        if (Mainform->Button12->isEnabled())
            Click(Mainform->Button12);
        QCOMPARE(Rows(), rows);
        QVERIFY(Mainform->Button11->isEnabled()); // no key pressed Start or Stop on its own
    }

    // A typed 1 is shown behind the problem until it is judged, and the key that matches the
    // judged answer goes down for a moment, as if it had been clicked.
    void typedDigitsShowAfterTheProblemAndTheKeyShowsAPress()
    {
        WriteFile("足し算.csv", "5,+,5\r\n3,+,4\r\n");
        Open();
        Click(Mainform->Button11);
        QTest::keyClick(Mainform, Qt::Key_1);
        QCOMPARE(Mainform->TypedDigits->text(), QString("1"));
        // right() is the label's last pixel, so + 1 puts the digits directly behind "5+5=" on the
        // same top line.
        QCOMPARE(Mainform->TypedDigits->pos(), QPoint(Mainform->Label2->geometry().right() + 1, Mainform->Label2->y()));
        QCOMPARE(Mainform->Label2->text(), QString("5+5=")); // the designed label keeps its text
        QTest::keyClick(Mainform, Qt::Key_0);
        QCOMPARE(Mainform->TypedDigits->text(), QString());
        // Key 10 is shown as pressed, not 1 or 0, since the two digits were one answer. It comes
        // up again by itself, hence the wait.
        QVERIFY(Mainform->Button10->isDown());
        QTRY_VERIFY(!Mainform->Button10->isDown());
        QCOMPARE(Mainform->Label2->text(), QString("3+4="));
    }

    // The free cell counts the problems left during a run and shows the score after it. It takes
    // the size and the font of a key in each preset.
    void progressCellThroughARun()
    {
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n3,+,3\r\n");
        Open();
        QCOMPARE(Mainform->Progress->Text(), QString()); // empty before the first run
        QCOMPARE(Mainform->Progress->geometry(), QRect(536, 296, 80, 85)); // right of key 10
        QCOMPARE(Mainform->Progress->font().pixelSize(), Mainform->Button1->font().pixelSize());
        Click(Mainform->Button11);
        QCOMPARE(Mainform->Progress->Text(), QString("のこり 3"));
        AnswerAfter(100, 2);
        AnswerAfter(100, 9); // wrong: nothing counts down
        QCOMPARE(Mainform->Progress->Text(), QString("のこり 2"));
        Mainform->S2->trigger(); // a preset moves and sizes it like a key; the text stays
        // The third column and the last row of Small: 268 and 140.
        QCOMPARE(Mainform->Progress->geometry(), QRect(268, 140, 40, 32));
        QCOMPARE(Mainform->Progress->font().pixelSize(), 16);
        QCOMPARE(Mainform->Progress->Text(), QString("のこり 2"));
        AnswerAfter(100, 4);
        AnswerAfter(100, 6);
        // The second problem had a wrong first press and does not count, so 2 of 3 are right.
        QCOMPARE(Mainform->Progress->Text(), QString("○ 2/3")); // after the last answer
        Click(KekkaForm->Button1);
        Mainform->L1->trigger();
        QCOMPARE(Mainform->Progress->geometry(), QRect(772, 366, 200, 100));
        QCOMPARE(Mainform->Progress->Text(), QString("○ 2/3")); // until the next Start

        // Set directly, without ApplyNotation: the text of the cell follows the setting at the
        // next Start.
        user.kanji = true;
        Click(Mainform->Button11);
        QCOMPARE(Mainform->Progress->Text(), QString("残り 3"));
        AnswerAfter(100, 2);
        Click(Mainform->Button12);
        // Stopped after one of three problems, so the score is out of 1 and not out of 3.
        QCOMPARE(Mainform->Progress->Text(), QString("○ 1/1")); // after Stop: the problems answered
    }

    // Assistive tools read the free cell and the typed digits as text, as they show.
    void progressAndTypedDigitsAreReadAsText()
    {
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        Open();
        // The interfaces belong to Qt's own cache and must not be deleted. They are asked for once
        // and read again after each change, so they have to give the current text.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(Mainform->Progress);
        QAccessibleInterface* typed = QAccessible::queryAccessibleInterface(Mainform->TypedDigits);
        QVERIFY(cell != nullptr && typed != nullptr);
        QCOMPARE(cell->role(), QAccessible::StaticText);
        QCOMPARE(typed->role(), QAccessible::StaticText);
        QCOMPARE(cell->object(), static_cast<QObject*>(Mainform->Progress));
        const auto read = [](QAccessibleInterface* text) { return text->text(QAccessible::Name); };
        QCOMPARE(read(cell), QString());
        Click(Mainform->Button11);
        QCOMPARE(read(cell), QString("のこり 2"));
        QTest::keyClick(Mainform, Qt::Key_1);
        QCOMPARE(read(typed), QString("1"));
        QTest::keyClick(Mainform, Qt::Key_Escape);
        QCOMPARE(read(typed), QString());
        AnswerAfter(100, 2);
        QCOMPARE(read(cell), QString("のこり 1"));
        AnswerAfter(100, 9);
        AnswerAfter(100, 4);
        // 9 is wrong for 2+2, so only the first of the two problems counts.
        QCOMPARE(read(cell), QString("○ 1/2"));
        QCOMPARE(read(cell), Mainform->Progress->Text());
    }

    // Each change of those texts is announced once, with the new text. A platform without
    // accessibility (offscreen) sends no announcement at all: the test ui_accessibility runs this
    // on a display with the accessibility bus.
    void textChangesAreAnnounced()
    {
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
        Open();
        // With this variable set, accessibility is expected to come up, but it may take a moment;
        // a display where it never does is then a failure and not a skip.
        if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QTRY_VERIFY(QAccessible::isActive());
        if (!QAccessible::isActive())
            QSKIP("no accessibility on this platform");
        // The update handler is a plain function pointer, so its lambda cannot capture anything.
        // It reaches the list of this call through a static pointer.
        static QStringList* heard = nullptr;
        QStringList announced;
        heard = &announced;
        // Puts the previous handler back when the function is left, also by a failed check. It is
        // declared after `announced` and so destroyed before it: the handler never writes to a
        // list that is gone.
        struct Listening {
            QAccessible::UpdateHandler previous;
            ~Listening() { QAccessible::installUpdateHandler(previous); }
        } listening { QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            // Other widgets change their names too, so only the two texts of interest are kept.
            QObject* source = event->object();
            if (event->type() == QAccessible::NameChanged
                && (source == Mainform->Progress || source == Mainform->TypedDigits))
                *heard << source->objectName() + ": " + event->accessibleInterface()->text(QAccessible::Name);
        }) };

        Click(Mainform->Button11);
        QTest::keyClick(Mainform, Qt::Key_1);
        QTest::keyClick(Mainform, Qt::Key_Escape);
        AnswerAfter(100, 2);
        // A wrong press changes neither text, so nothing may be added to the list.
        AnswerAfter(100, 9);
        AnswerAfter(100, 4);
        // Setting the text that is already shown must stay silent, or a screen reader would repeat
        // it. In all, five changes are heard.
        Mainform->SetProgressText(ToStd(Mainform->Progress->Text())); // the same text again
        QCOMPARE(announced.join(" | "),
            QString("ProgressCell: のこり 2 | TypedDigits: 1 | TypedDigits:  | ProgressCell: のこり 1 | "
                    "ProgressCell: ○ 1/2"));
    }

    // First reports progress by hand to check the limit and the numbers, then cancels a real Start
    // while it reads.
    void longLoadShowsProgressAndCancelChangesNothing()
    {
        Open();
        // The reader's reports, on the platform's clock: no dialog for 300 ms.
        ProgressDialogWatch shown;
        // KeepLoading takes the amount read and the total, and says whether to go on. This first
        // report starts the 300 ms.
        QVERIFY(Mainform->KeepLoading(10, 100));
        m_platform->monotonicMs += 299;
        QVERIFY(Mainform->KeepLoading(20, 100));
        QCOMPARE(shown.Count(), 0);
        // 299 + 1 = 300: the limit itself already shows the dialog.
        m_platform->monotonicMs += 1;
        QVERIFY(Mainform->KeepLoading(50, 100));
        QCOMPARE(shown.Count(), 1);
        QProgressDialog* dialog = shown.Last();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->labelText(), QString("もんだいを よみこんでいます…"));
        QCOMPARE(dialog->windowTitle(), Mainform->windowTitle());
        // The bar runs to 1000, so 50 of 100 is 500, and 75 of 100 further down is 750.
        QCOMPARE(dialog->value(), 500);
        m_platform->monotonicMs += 1000;
        QVERIFY(Mainform->KeepLoading(75, 100));
        QCOMPARE(dialog->value(), 750);
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); // やめる
        // The click only leaves a note; the reader learns of it from the next report, which
        // returns false and closes the dialog.
        QVERIFY(!Mainform->KeepLoading(80, 100));
        QVERIFY(!dialog->isVisible());

        // A Start cancelled while it reads (the reader reports every few MiB; the clock moves on
        // as it is read) changes nothing and says nothing.
        WriteFile("足し算.csv", "");
        // Growing the file gives 16 MiB of zero bytes without writing them. That is enough for
        // several reports, and so for the clock to pass 300 ms.
        std::filesystem::resize_file(m_dir->File("足し算.csv"), std::uintmax_t { 16 } << 20);
        TickingPlatform ticking(*m_platform, 200);
        const ScopedPlatform scoped(ticking);
        // The click is put off to the event loop, when the dialog is really open. The dialog is
        // the timer's context, so the click is dropped if it is destroyed first.
        ProgressDialogWatch cancelling([](QProgressDialog* shownDialog) {
            QTimer::singleShot(0, shownDialog,
                [shownDialog] { QTest::mouseClick(shownDialog->findChild<QPushButton*>(), Qt::LeftButton); });
        });
        const QString title = Mainform->windowTitle();
        Click(Mainform->Button11);
        QCOMPARE(cancelling.Count(), 1);
        QVERIFY(Mainform->Button11->isEnabled() && !Mainform->Button12->isEnabled());
        QCOMPARE(Mainform->windowTitle(), title);
        // Nothing of the broken-off read may count as a loaded problem.
        QCOMPARE(user.count, 0);
        QCOMPARE(m_messages.size(), size_t(0)); // a cancel says nothing
    }

    // Every window and box stays above the window that opened it: that window is its transient
    // parent, which Wayland and window managers without "stay on top" keep below it.
    void everyWindowAndBoxStaysAboveTheWindowThatOpenedIt()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        // Goes from the widget to its native window, to that window's transient parent and back to
        // the widget that owns it. The result is null if there is no native window or no parent.
        const auto ownerOf = [](const QWidget* window) -> QWidget* {
            QWindow* parent = window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (parent != nullptr && w->windowHandle() == parent)
                    return w;
            return nullptr;
        };
        // The dialogs are opened before the run, so that all three windows are visible together
        // below.
        Mainform->O1->trigger();
        Mainform->About1->trigger();
        Click(Mainform->Button11);
        AnswerAfter(100, 2);
        QVERIFY(KekkaForm->isVisible() && OpForm->isVisible() && AboutBox->isVisible());
        QCOMPARE(ownerOf(KekkaForm), Mainform);
        QCOMPARE(ownerOf(OpForm), Mainform);
        QCOMPARE(ownerOf(AboutBox), Mainform);

        // The boxes and the file dialogs, of the main window and of the options dialog.
        TestHooks::RecordMessages(nullptr);
        // Each entry pairs the expected owner with a step that opens a modal box. The last one
        // must belong to the options dialog and not to the main window.
        const std::pair<QWidget*, std::function<void()>> opened[] = {
            { Mainform, [] { Mainform->ShowWarning("…", "警告"); } },
            { Mainform, [] { ShowErrorReport(Mainform, "…"); } },
            { Mainform, [] { Mainform->N3->trigger(); } },
            { OpForm, [] { QTest::mouseClick(OpForm->Button3, Qt::LeftButton); } },
        };
        for (const auto& [opener, open] : opened) {
            QWidget* owner = nullptr;
            // Set up before open(), which returns only once the box is closed. The owner has to be
            // read while the box still has its native window.
            AtNextModal([&](QWidget* modal) { owner = ownerOf(modal); });
            open();
            QCOMPARE(owner, opener);
        }

        // The dialog of a long read at Start.
        ProgressDialogWatch shown;
        QVERIFY(Mainform->KeepLoading(10, 100));
        // The dialog appears with a report made 300 ms after the first one.
        m_platform->monotonicMs += 300;
        QVERIFY(Mainform->KeepLoading(50, 100));
        QCOMPARE(shown.Count(), 1);
        QCOMPARE(ownerOf(shown.Last()), Mainform);
    }

    void windowsStandAlone()
    {
        // Each window builds and works without the others: they meet only through signals.
        TKekkaForm results;
        // The window is built on its own, and its notation is set without the main window.
        results.ApplyNotation(true);
        QCOMPARE(results.ListView1->headerItem()->text(4), QString("時間"));
        user.current = 2;
        user.output = false;
        // Problems are counted from 1: this one fills the first row of the list. With `current` at
        // 2 it is the one already answered.
        user.problems[1] = Problem { 3, 4, "+", 1.5f, true };
        results.ShowResults(nullptr);
        QCOMPARE(results.ListView1->topLevelItem(0)->text(1), QString("3+4"));

        TAboutBox about;
        about.ApplyNotation(true);
        QCOMPARE(about.ProductName->text(), QString("数遊帳"));

        TOpForm options;
        // The spy takes the place of the main window as the receiver of the signal.
        QSignalSpy saved(&options, &TOpForm::saved);
        options.show();
        options.CheckBox1->setChecked(true);
        options.Button2Click();
        QCOMPARE(saved.count(), 1);
        // The signal carries the notation chosen with CheckBox1, so a receiver need not look into
        // the dialog.
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        QCOMPARE(Mainform->Label1->text(), QString("もんだい")); // nobody connected it to the main window
    }

    // Installed: shipped files from the data folder, the teacher's files, the results and the
    // settings per user, nothing beside the program.
    void installedLayoutUsesEachFolder()
    {
        // The order is data, settings, results, as the uses below show. None of the three is the
        // test folder itself.
        const Folders folders { m_dir->File("share/pikuno/"), m_dir->File("config/pikuno/"),
            m_dir->File("Documents/数遊帳/") };
        for (const std::string& folder : { folders.data + "help/", folders.settings, folders.results })
            std::filesystem::create_directories(folder);
        // Set before Open, which picks the problem file and the dialog's folder from it.
        m_platform->folders = folders;
        WriteBytes(folders.data + "pikuno.chm", "ITSF");
        WriteBytes(folders.data + "help/index.html", "<html></html>");
        WriteBytes(folders.data + "足し算.csv", "1,+,1\r\n");
        // The same name as in the data folder but another problem, so that "1+2=" at Start shows
        // that the teacher's copy is preferred.
        WriteBytes(folders.results + "足し算.csv", "1,+,2\r\n");
        QStringList opened;
        TestHooks::CatchOpenedDocuments([&opened](const QString& path) {
            opened << path;
            return path.endsWith(".html");
        });

        Open();
        QCOMPARE(Mainform->StatusPanel1->text(), FromStd(folders.results + "足し算.csv"));
        QCOMPARE(QDir(Mainform->OpenDialog1.directory).absolutePath() + "/", FromStd(folders.results));
        Mainform->Help2->trigger();
        QCOMPARE(
            opened, QStringList({ FromStd(folders.data + "pikuno.chm"), FromStd(folders.data + "help/index.html") }));

        Click(Mainform->Button11);
        QCOMPARE(Mainform->Label2->text(), QString("1+2="));
        AnswerAfter(1000, 3);
        QVERIFY(KekkaForm->isVisible());
        QVERIFY(std::filesystem::exists(folders.results + "kekka20240309140507.csv"));
        QVERIFY(KekkaForm->ListView1->toolTip().contains(FromStd(folders.results)));

        OpForm->show();
        OpForm->CheckBox1->setChecked(true);
        OpForm->Button2Click();
        QVERIFY(ReadBytes(folders.settings + "pikuno.ini").find("kanji=1") != std::string::npos);
        // ResultsFiles looks in the program's folder only, and the results went to their own.
        QCOMPARE(ResultsFiles(), QStringList());
        QVERIFY(!std::filesystem::exists(m_dir->File("pikuno.ini")));
    }

    // Each problem gives one line with the kind of place, the path and the reason, in the order of
    // the list.
    void folderProblemsNameThePlaceAndTheReason()
    {
        QCOMPARE(FolderProblemsText({}), QString());
        // The three error codes cover the ways a reason is worded: two have a text of their own,
        // and ENOSPC has only its number, which is 28 on Linux.
        const std::vector<FolderProblem> problems = {
            { FolderProblem::What::SettingsFolder, "/h/.config/pikuno/", EACCES },
            { FolderProblem::What::ResultsFolder, "/h/Documents/数遊帳/", ENOTDIR },
            { FolderProblem::What::ProblemFileCopy, "/h/Documents/数遊帳/引き算.csv", ENOSPC },
        };
        const QStringList lines = FolderProblemsText(problems).split('\n');
        QCOMPARE(lines.size(), 3);
        const char* expected[][3] = { { "設定ファイルのフォルダー", "/h/.config/pikuno/", "（File access denied）" },
            { "結果ファイルのフォルダー", "/h/Documents/数遊帳/", "（Invalid filename）" },
            { "問題ファイル", "/h/Documents/数遊帳/引き算.csv", "（I/O error 28）" } };
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(lines[i].startsWith(QString::fromUtf8(expected[i][0])), qPrintable(lines[i]));
            // The space after the path keeps the reason from running into it, where it would look
            // like part of the name.
            QVERIFY2(lines[i].contains(QString::fromUtf8(expected[i][1]) + " "), qPrintable(lines[i]));
            QVERIFY2(lines[i].contains(QString::fromUtf8(expected[i][2])), qPrintable(lines[i]));
        }
    }

    // The help file is missing, then a folder of that name, then a real file. Only the last is
    // handed to the desktop.
    void helpCommand()
    {
        QStringList opened;
        TestHooks::CatchOpenedDocuments([&opened](const QString& path) {
            opened << path;
            return true;
        });
        Open();
        QLoggingCategory::setFilterRules("pikuno.help.info=true");
        // Only the first call is expected to log. The category is turned off again before the
        // second, which fails as well.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^no help file at \".*/pikuno\\.chm\"$"));
        Mainform->Help2->trigger();
        QLoggingCategory::setFilterRules({});
        QCOMPARE(opened, QStringList());
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text, QString("ヘルプファイルが見つかりません！"));
        QCOMPARE(m_messages[0].caption, QString("警告"));

        // A test for mere existence would take this folder for the help file.
        std::filesystem::create_directory(m_dir->File("pikuno.chm"));
        Mainform->Help2->trigger();
        QCOMPARE(m_messages.size(), size_t(2)); // a folder is not the help file
        std::filesystem::remove(m_dir->File("pikuno.chm"));
        WriteFile("pikuno.chm", "ITSF");
        Mainform->Help2->trigger();
        QCOMPARE(opened, QStringList({ Folder() + "pikuno.chm" }));
        // The count stays at 2: help that opens shows no message.
        QCOMPARE(m_messages.size(), size_t(2));
    }
};

// The window tests need the QApplication that this main function creates. The class is declared in
// a .cpp file, so the code that moc generates for it has to be included after it.
QTEST_MAIN(tst_windows)
#include "tst_windows.moc"
