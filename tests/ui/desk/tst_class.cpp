// A class, offscreen: the teacher sets up the class folder and its list in the class settings
// window; the pupil picks their name, which the main window shows, and their runs go into their
// folder. Without a class nothing of it shows.
#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/WaitingRuns.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/desk/ClassF.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/pupil/NamePicker.h"
#include "ui/pupil/ProgressCell.h"

#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>

namespace fs = std::filesystem;

class tst_class : public QObject, WindowsFixture {
    Q_OBJECT

private:
    std::string ClassFolder() const { return m_dir->File("1-2"); }
    // A class set up before the program starts: the settings file names the folder, which holds the list.
    void PrepareClass(const std::vector<std::string>& names, const std::string& settings = {})
    {
        fs::create_directory(ClassFolder());
        if (!names.empty())
            WriteClassList(ClassFolder(), names);
        WriteFile("pikuno.ini", settings + ClassSettings(ClassFolder()));
        WriteFile("足し算.csv", "1,+,1\r\n2,+,2\r\n");
    }
    // A results file of an earlier run in a pupil's folder.
    void WriteEarlierRun(const std::string& pupil, const std::string& name, const std::string& bytes)
    {
        fs::create_directories(ClassFolder() + "/" + pupil);
        WriteBytes(ClassFolder() + "/" + pupil + "/" + name, bytes);
    }
    // The name picker on the screen, if any.
    static TNamePicker* ShownPicker()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* picker = qobject_cast<TNamePicker*>(w); picker != nullptr && picker->isVisible())
                return picker;
        }
        return nullptr;
    }
    // The names as the buttons give them to a reader (their captions may break a long name in two).
    static QStringList ButtonNames(const TNamePicker* picker)
    {
        QStringList names;
        for (const TButton* button : TestHooks::NameButtons(*picker))
            names << button->accessibleName();
        return names;
    }
    static QStringList FileMenu()
    {
        QStringList items;
        for (QAction* a : Mainform->File1->actions())
            items << (a->isSeparator() ? "-" : a->text());
        return items;
    }
    // Answers a run of the problem file in order; the results window then shows.
    void RunToTheEnd()
    {
        QTRY_VERIFY(Mainform->Button12->isEnabled()); // the run begins once the class list is read
        while (Mainform->Button12->isEnabled()) {
            m_platform->monotonicMs += 1000;
            QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
        }
        QVERIFY(KekkaForm->isVisible());
    }
    static QStringList Entries(const std::string& folder)
    {
        QStringList names;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder))
                names << QString::fromStdString(entry.path().filename().string());
        }
        names.sort();
        return names;
    }
    TClassForm* OpenClassWindow()
    {
        Mainform->Class1->trigger();
        TClassForm* form = ClassWindow();
        // The class list is read off the GUI thread: the window as it stands once it has been.
        if (!QTest::qWaitFor([form] { return !form->Reading(); }))
            return nullptr;
        return form->isVisible() ? form : nullptr;
    }
    // Types a name as an input method hands over kana: committed text.
    void TypeName(TClassForm* form, const QString& name)
    {
        form->NameEdit->clear();
        QInputMethodEvent typed;
        typed.setCommitString(name);
        QApplication::sendEvent(form->NameEdit, &typed);
    }

private slots:
    void initTestCase() { UseJapaneseTexts(*qApp); }
    void init() { MakeWindows(); }
    void cleanup()
    {
        TestHooks::AnswerFolderDialogs(nullptr);
        RemoveWindows();
    }

    void withoutAClassNothingOfItShows()
    {
        WriteFile("足し算.csv", "1,+,1\r\n");
        Open();
        QTest::qWait(0); // the picker would come once the main window is up
        QCoreApplication::processEvents();
        QCOMPARE(ShownPicker(), nullptr);
        QCOMPARE(FileMenu(),
            QStringList({ "問題の読み込み(&R)...", "問題ファイルのチェック(&C)...", "これまでの記録(&K)...", "-",
                "終了(&X)" }));
        QStringList settings;
        for (QAction* a : Mainform->S1->actions()) {
            if (a->isVisible())
                settings << a->text();
        }
        // The teacher's password can be set; without one nothing of the lock shows.
        QCOMPARE(settings,
            QStringList({ "オプション(&O)...", "クラスの設定(&C)...", "先生のパスワード(&P)...", "画面サイズ(&D)" }));
        QVERIFY(Mainform->StatusPanel2->isHidden());
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(ShownPicker(), nullptr);
        RunToTheEnd();
        QCOMPARE(Entries(m_dir->Path()), QStringList({ "kekka20240309140507.csv", "足し算.csv" }));
        QVERIFY(m_messages.empty());
    }

    void classSettingsSaveTheListAndTheFolder()
    {
        fs::create_directory(ClassFolder());
        WriteFile("pikuno.ini", "[Setting]\r\nkanji=0\r\n");
        Open();
        TClassForm* form = OpenClassWindow();
        QVERIFY(form != nullptr);
        QCOMPARE(OwnerOf(form), Mainform);
        QVERIFY(form->FolderEdit->text().isEmpty());
        QVERIFY(!form->NameEdit->isEnabled() && !form->AddButton->isEnabled()); // no folder, no list
        QVERIFY(!form->SaveButton->isEnabled());

        FolderDialogSetup asked;
        TestHooks::AnswerFolderDialogs([&](const FolderDialogSetup& setup) -> std::optional<QString> {
            asked = setup;
            return QString::fromStdString(ClassFolder());
        });
        QTest::mouseClick(form->ChooseButton, Qt::LeftButton);
        QTRY_VERIFY(!form->Reading());
        QCOMPARE(asked.directory, QDir::homePath());
        QCOMPARE(form->FolderEdit->text(), QString::fromStdString(ClassFolder()));
        QVERIFY(form->ListState->text().startsWith("名簿に名前がまだありません"));
        for (const char* name : { "たろう", "はなこ", "ｹﾝ 2" }) {
            TypeName(form, name);
            QTest::keyClick(form->NameEdit, Qt::Key_Return); // Enter adds
        }
        TypeName(form, "  さくら　"); // blanks around a name are not the name's
        QTest::mouseClick(form->AddButton, Qt::LeftButton);
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ", "ｹﾝ 2", "さくら" }));
        QCOMPARE(form->ListState->text(), QString("名簿.txt：4 人（まだ保存していません）。"));
        QVERIFY(form->NameEdit->text().isEmpty());
        QVERIFY2(!fs::exists(ClassFolder() + "/名簿.txt"), "nothing is written before 保存");

        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(m_messages.empty());
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("たろう\r\nはなこ\r\nｹﾝ 2\r\nさくら\r\n"));
        QCOMPARE(ReadBytes(m_dir->File("pikuno.ini")),
            "[Setting]\r\nkanji=0\r\n[Class]\r\nfolder=" + *Utf8ToCp932(ClassFolder()) + "\r\n");
        QCOMPARE(user.classFolder, ClassFolder() + "/");
        QVERIFY(!form->SaveButton->isEnabled());
        QCOMPARE(form->ListState->text(), QString("保存しました（名簿.txt：4 人）。"));
        // The pupil's item comes into the menu, first.
        QCOMPARE(FileMenu().first(), QString("なまえをえらぶ(&N)..."));
        QVERIFY(form->isVisible());

        // Another machine pointing at the folder sees the same class.
        form->close();
        ResetQuizState();
        Mainform->FormShow();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QCOMPARE(ButtonNames(ShownPicker()), QStringList({ "たろう", "はなこ", "ｹﾝ 2", "さくら" }));
    }

    void badAndDuplicateNamesAreRefusedAsTheyAreTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        struct Refused {
            const char* row;
            const char* name;
            const char* problem;
        };
        const Refused refused[] = {
            { "duplicate", "はなこ", "「はなこ」はもう名簿にあります" },
            { "duplicate but for case", "KEN", "「KEN」はもう名簿にあります" },
            { "slash", "a/b", "「a/b」には \\ / : * ? \" < > | は使えません" },
            { "question mark", "だれ?", "「だれ?」には \\ / : * ? \" < > | は使えません" },
            { "trailing dot", "けん.", "「けん.」の最後に点や空白は使えません" },
            { "device name", "con", "「con」は Windows のフォルダー名に使えません" },
            { "not in code page 932", "😀", "「😀」には名簿に書けない文字があります" },
        };
        for (const Refused& r : refused)
            QTest::newRow(r.row) << QString(r.name) << QString(r.problem);
    }
    void badAndDuplicateNamesAreRefusedAsTheyAreTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        PrepareClass({ "たろう", "はなこ", "ken" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        ShownPicker()->close();
        TClassForm* form = OpenClassWindow();
        QVERIFY(form != nullptr);
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ", "ken" }));
        QCOMPARE(form->ListState->text(), QString("名簿.txt：3 人。"));

        TypeName(form, name);
        QCOMPARE(form->NameProblem->text(), problem); // as it is typed
        QTest::keyClick(form->NameEdit, Qt::Key_Return);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("warning"));
        QCOMPARE(m_messages[0].text, problem);
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ", "ken" }));

        // Renaming たろう to it is refused the same way, but for its own name.
        m_messages.clear();
        form->NameList->setCurrentRow(0);
        QCOMPARE(form->NameEdit->text(), QString("たろう"));
        QVERIFY(form->NameProblem->text().isEmpty());
        TypeName(form, name);
        QTest::mouseClick(form->RenameButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text, problem);
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ", "ken" }));
        QVERIFY(!form->SaveButton->isEnabled()); // nothing changed
        TypeName(form, "");
        QVERIFY(form->NameProblem->text().isEmpty()); // nothing typed is no mistake yet
    }

    void listIsReorderedRenamedAndTrimmedAndTheResultsFollow()
    {
        PrepareClass({ "たろう", "はなこ", "けん", "じろう" });
        WriteEarlierRun("たろう", "kekka20240301100000.csv", "taro's run");
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton); // たろう at this machine
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：たろう"));
        TClassForm* form = OpenClassWindow();
        QVERIFY(form != nullptr);

        form->NameList->setCurrentRow(1); // はなこ up
        QVERIFY(form->DownButton->isEnabled() && form->UpButton->isEnabled());
        QTest::mouseClick(form->UpButton, Qt::LeftButton);
        QCOMPARE(form->Names(), QStringList({ "はなこ", "たろう", "けん", "じろう" }));
        QCOMPARE(form->NameList->currentRow(), 0);
        QVERIFY(!form->UpButton->isEnabled());
        QTest::mouseClick(form->DownButton, Qt::LeftButton);
        QTest::mouseClick(form->DownButton, Qt::LeftButton);
        QCOMPARE(form->Names(), QStringList({ "たろう", "けん", "はなこ", "じろう" }));

        form->NameList->setCurrentRow(0); // たろう becomes 太郎
        TypeName(form, "太郎");
        QTest::mouseClick(form->RenameButton, Qt::LeftButton);
        form->NameList->setCurrentRow(1); // けん leaves
        QTest::mouseClick(form->RemoveButton, Qt::LeftButton);
        form->NameList->setCurrentRow(form->NameList->count() - 1);
        QVERIFY(!form->DownButton->isEnabled());
        QCOMPARE(form->Names(), QStringList({ "太郎", "はなこ", "じろう" }));
        QVERIFY(form->Changed());

        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(m_messages.empty());
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("太郎\r\nはなこ\r\nじろう\r\n"));
        // 太郎 keeps his runs, and is still the pupil here.
        QCOMPARE(Entries(ClassFolder()), QStringList({ "名簿.txt", "太郎" }));
        QCOMPARE(ReadBytes(ClassFolder() + "/太郎/kekka20240301100000.csv"), "taro's run");
        QCOMPARE(user.pupil, std::string("太郎"));
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：太郎"));

        // A pupil whose name leaves the list is no one's at this machine any more.
        form->NameList->setCurrentRow(0);
        QTest::mouseClick(form->RemoveButton, Qt::LeftButton);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QCOMPARE(user.pupil, std::string());
        QVERIFY(Mainform->StatusPanel2->isHidden());
        QVERIFY2(fs::exists(ClassFolder() + "/太郎/kekka20240301100000.csv"), "results are never removed");
    }

    void renameOntoAnotherPupilsFolderKeepsBothAndSaysSo()
    {
        PrepareClass({ "けん", "はなこ" });
        WriteEarlierRun("けん", "kekka20240301100000.csv", "ken");
        WriteEarlierRun("ケン", "kekka20240302100000.csv", "an earlier ケン");
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        ShownPicker()->close();
        TClassForm* form = OpenClassWindow();
        form->NameList->setCurrentRow(0);
        TypeName(form, "ケン");
        QTest::mouseClick(form->RenameButton, Qt::LeftButton);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].text,
            QString("「けん」の結果のフォルダーを「ケン」に変えられません（同じ名前のフォルダーがもうあります）\n"
                    "何も保存していません."));
        // Nothing is saved: ケン would find the earlier ケン's runs. The edits wait in the window.
        QCOMPARE(m_messages[0].kind, QString("error"));
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("けん\r\nはなこ\r\n"));
        QVERIFY(form->ListChanged());
        QCOMPARE(ReadBytes(ClassFolder() + "/けん/kekka20240301100000.csv"), "ken");
        QCOMPARE(ReadBytes(ClassFolder() + "/ケン/kekka20240302100000.csv"), "an earlier ケン");
    }

    void listThatCannotBeReadSaysWhy()
    {
        QLoggingCategory::setFilterRules("pikuno.files.info=true");
        PrepareClass({});
        fs::create_directory(ClassFolder() + "/名簿.txt");
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^class list not read: .*/1-2/名簿\\.txt ファイルではなくフォルダーです$"));
        Open();
        // No name to pick: the program goes on as without a class, and says why in the log.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(ShownPicker(), nullptr);
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^class list not read: .*/1-2/名簿\\.txt ファイルではなくフォルダーです$"));
        TClassForm* form = OpenClassWindow();
        QCOMPARE(form->ListState->text(), QString("名簿.txt を読み込めません：ファイルではなくフォルダーです。"));
        QVERIFY(!form->NameEdit->isEnabled() && !form->AddButton->isEnabled());
        form->close();
        QLoggingCategory::setFilterRules({});

        // Lines that are no name are left out, and counted.
        fs::remove(ClassFolder() + "/名簿.txt");
        WriteBytes(ClassFolder() + "/名簿.txt", *Utf8ToCp932("たろう\r\na/b\r\nたろう\r\nはなこ\r\n"));
        form = OpenClassWindow();
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ" }));
        QCOMPARE(form->ListState->text(),
            QString("名簿.txt：2 人。名前に使えない 2 行は読み飛ばしました（保存すると名簿からなくなります）。"));
        // Only lines that are no name: each sentence ends once.
        form->close();
        WriteBytes(ClassFolder() + "/名簿.txt", *Utf8ToCp932("a/b\r\n:\r\n"));
        form = OpenClassWindow();
        QCOMPARE(form->ListState->text(),
            QString("名簿に名前がまだありません。名前を追加して保存すると、名簿.txt に書きます。名前に使えない 2 行は"
                    "読み飛ばしました（保存すると名簿からなくなります）。"));
    }

    void noClassClearsTheFolderAndThePupil()
    {
        PrepareClass({ "たろう" }, "; kept\r\n");
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::keyClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::Key_Space);
        QCOMPARE(user.pupil, std::string("たろう"));
        TClassForm* form = OpenClassWindow();
        QTest::mouseClick(form->NoClassButton, Qt::LeftButton);
        QVERIFY(form->FolderEdit->text().isEmpty());
        QCOMPARE(form->NameList->count(), 0);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QCOMPARE(ReadBytes(m_dir->File("pikuno.ini")), "; kept\r\n[Class]\r\nfolder=\r\n");
        QCOMPARE(user.classFolder, std::string());
        QCOMPARE(user.pupil, std::string());
        QVERIFY(Mainform->StatusPanel2->isHidden());
        QVERIFY(!FileMenu().contains("なまえをえらぶ(&N)..."));
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("たろう\r\n")); // the class stays for later
        // Start runs as without a class, into the results folder of the layout.
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QVERIFY(fs::exists(m_dir->File("kekka20240309140507.csv")));
    }

    void editsNotSavedAreAskedAbout()
    {
        PrepareClass({ "たろう" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        ShownPicker()->close();
        TClassForm* form = OpenClassWindow();
        TypeName(form, "はなこ");
        QTest::keyClick(form->NameEdit, Qt::Key_Return);
        // キャンセル: back to the edits, nothing written.
        TestHooks::AnswerSaveQuestions([](const QString&) { return UnsavedAnswer::Cancel; });
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("save question"));
        QCOMPARE(m_messages[0].text, QString("クラスの設定を保存していません。保存しますか？"));
        QCOMPARE(form->Names(), QStringList({ "たろう", "はなこ" }));
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("たろう\r\n"));
        // 保存しない: the edits go, and the window opens again with what is saved.
        TestHooks::AnswerSaveQuestions([](const QString&) { return UnsavedAnswer::Discard; });
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(m_messages.size(), size_t(2));
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("たろう\r\n"));
        form = OpenClassWindow();
        QCOMPARE(form->Names(), QStringList({ "たろう" }));

        // 保存する, the default: saved, then closed.
        TypeName(form, "はなこ");
        QTest::mouseClick(form->AddButton, Qt::LeftButton);
        TestHooks::AnswerSaveQuestions(nullptr);
        QTest::mouseClick(form->CloseButton, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(ReadBytes(ClassFolder() + "/名簿.txt"), *Utf8ToCp932("たろう\r\nはなこ\r\n"));

        // A save that fails keeps the window open, with its edits.
        form = OpenClassWindow();
        TypeName(form, "じろう");
        QTest::mouseClick(form->AddButton, Qt::LeftButton);
        fs::remove_all(ClassFolder()); // the share has gone
        m_messages.clear();
        QTest::mouseClick(form->CloseButton, Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(m_messages.size(), size_t(2));
        QCOMPARE(m_messages[1].kind, QString("error"));
        QCOMPARE(m_messages[1].text,
            QString::fromStdString(ClassFolder() + "/名簿.txt に書き込めません（Invalid filename）."));
    }

    // Every name in one size: the largest, from the keys' own down, at which the longest fits its
    // button, on two lines where that lets it be larger; a name of one character or of a space in the
    // middle breaks where a reader would.
    void namesShareOneSizeThatFitsTheLongest_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("names of two") << QStringList { "けん", "はな" } << QStringList { "けん", "はな" } << false;
        QTest::newRow("a name of three, whole")
            << QStringList { "けん", "はな", "たろう" } << QStringList { "けん", "はな", "たろう" } << true;
        QTest::newRow("a long name") << QStringList { "けん", "そうたろうくん", "はな" }
                                     << QStringList { "けん", "そうた\nろうくん", "はな" } << true;
        QTest::newRow("a name with a blank")
            << QStringList { "やまだ たろう", "けん" } << QStringList { "やまだ\nたろう", "けん" } << true;
        QTest::newRow("a full-width blank")
            << QStringList { "やまだ　たろう", "けん" } << QStringList { "やまだ\nたろう", "けん" } << true;
        QTest::newRow("an ampersand is a letter") << QStringList { "A&B" } << QStringList { "A&&B" } << false;
        // Half-width kana take their sound marks as characters of their own: a line never starts with one.
        QTest::newRow("sound marks stay with their kana")
            << QStringList { "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞ" } << QStringList() << true;
    }
    void namesShareOneSizeThatFitsTheLongest()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        QFETCH(bool, smaller);
        std::vector<std::string> list;
        for (const QString& name : names)
            list.push_back(name.toStdString());
        PrepareClass(list);
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        const std::vector<TButton*>& buttons = TestHooks::NameButtons(*ShownPicker());
        QStringList shown;
        for (const TButton* button : buttons)
            shown << button->text();
        if (!captions.isEmpty())
            QCOMPARE(shown, captions);
        for (const QString& caption : shown) {
            for (const QString& line : caption.split('\n'))
                QVERIFY2(!line.isEmpty() && line[0] != QChar(0xFF9E) && line[0] != QChar(0xFF9F), qPrintable(caption));
        }
        QCOMPARE(ButtonNames(ShownPicker()), names);
        const int pixels = buttons.front()->font().pixelSize();
        QCOMPARE(pixels < 32, smaller);
        QStyleOptionButton option;
        option.initFrom(buttons.front());
        const QSize room = CaptionRoom(buttons.front(), option).size();
        bool tight = !smaller; // at a pixel more, some name would not fit as it is shown
        for (const TButton* button : buttons) {
            QCOMPARE(button->font().pixelSize(), pixels);
            QFont font = button->font();
            const QSize needed = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(), qPrintable(button->text()));
            font.setPixelSize(pixels + 1);
            const QSize larger = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
            tight = tight || larger.width() > room.width() || larger.height() > room.height();
        }
        QVERIFY2(tight, "a larger size fits every name");
        if (smaller)
            QVERIFY2(pixels >= 16, "a long name on two lines keeps a size a child reads");
        if (captions.join(QString()).contains('\n')) // two lines only where one would be too small to read
            QVERIFY(pixels < 32);
    }

    // The name with the keyboard's focus wears a thick frame a child sees, in a colour that keeps 3:1
    // on the button's face on a light desktop and a dark one; the other names wear none.
    void theFocusedNameIsMarked()
    {
        PrepareClass({ "たろう", "はなこ" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        const std::vector<TButton*>& buttons = TestHooks::NameButtons(*ShownPicker());
        QTRY_COMPARE(QApplication::focusWidget(), buttons[0]);
        const auto marked = [](TButton* button) {
            const QImage image = button->grab().toImage();
            const QRgb mark = FocusMarkColour(button->palette()).rgb();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == mark ? 1 : 0;
            }
            return count;
        };
        // A frame of 4 pixels around a button of 80 by 85, less its rounded corners.
        QVERIFY2(marked(buttons[0]) > 3 * 2 * (80 + 85), qPrintable(QString::number(marked(buttons[0]))));
        QCOMPARE(marked(buttons[1]), 0);
        QTest::keyClick(buttons[0], Qt::Key_Right);
        QVERIFY(marked(buttons[1]) > 3 * 2 * (80 + 85));
        QCOMPARE(marked(buttons[0]), 0);
        QPalette dark;
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::Highlight, QColor(21, 83, 158)); // Adwaita dark's, 2.4:1 on the face
        for (const QPalette& palette : { QApplication::palette(), dark })
            QVERIFY(ContrastRatio(FocusMarkColour(palette), palette.color(QPalette::Button)) >= kGraphicsContrast);
    }

    // The name chosen stands large on the main window, beside the designed controls and over none of
    // them, in the headings' size or the largest that fits; during a run as between runs.
    void thePupilsNameStandsLargeOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("headingsSize");
        for (const char* preset : { "L1", "M1", "S2" }) {
            QTest::newRow(QByteArray("short, ") + preset) << "たろう" << preset << true;
            QTest::newRow(QByteArray("long, ") + preset) << "ながいなまえのこどもたち" << preset << false;
        }
    }
    void thePupilsNameStandsLargeOnTheMainWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, preset);
        QFETCH(bool, headingsSize);
        PrepareClass({ name.toStdString() });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QVERIFY(!Mainform->PupilName->isVisible()); // nobody yet
        QTest::keyClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::Key_Space);
        QTRY_VERIFY(ShownPicker() == nullptr);
        Mainform->findChild<QAction*>(preset)->trigger();
        QLabel* shown = Mainform->PupilName;
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), name);
        const int headings = Mainform->Label1->font().pixelSize();
        QCOMPARE(shown->font().pixelSize() == headings, headingsSize);
        QVERIFY(shown->font().pixelSize() >= headings / 2);
        QVERIFY(QFontMetrics(shown->font()).horizontalAdvance(name) <= shown->width());
        const auto clear = [shown] {
            for (QWidget* designed : shown->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (designed != shown && designed->isVisible() && designed->geometry().intersects(shown->geometry()))
                    return designed->objectName();
            }
            return QString();
        };
        QCOMPARE(clear(), QString());
        Mainform->Button11->click();
        QVERIFY(Mainform->Button12->isEnabled());
        QVERIFY(shown->isVisible());
        QCOMPARE(clear(), QString()); // the problem as well
    }

    void pickedPupilIsShownAndTheirRunsGoIntoTheirFolder()
    {
        PrepareClass({ "たろう", "はなこ", "ながいなまえのこども" });
        QLoggingCategory::setFilterRules("pikuno.layout.info=true");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^class folder .*/1-2/ with 3 names on its list$"));
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QLoggingCategory::setFilterRules({});
        TNamePicker* picker = ShownPicker();
        QCOMPARE(OwnerOf(picker), Mainform);
        QCOMPARE(picker->windowModality(), Qt::WindowModal);
        QCOMPARE(picker->windowTitle(), QString("なまえを えらんでね"));
        QCOMPARE(picker->Heading->text(), QString("なまえを えらんでね"));
        QCOMPARE(ButtonNames(picker), QStringList({ "たろう", "はなこ", "ながいなまえのこども" }));
        for (TButton* button : TestHooks::NameButtons(*picker)) {
            QCOMPARE(button->size(), QSize(80, 85)); // the keys' size, and one font for every name
            QCOMPARE(button->DesignedPixels(), TestHooks::NameButtons(*picker)[0]->font().pixelSize());
            QVERIFY(button->isVisible());
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QSize text = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
            QVERIFY2(CaptionRoom(button, option).width() >= text.width(), qPrintable(button->text()));
        }
        QVERIFY(TestHooks::NameButtons(*picker)[2]->font().pixelSize() < 32); // a long name fits in a smaller size
        QCOMPARE(TestHooks::NameButtons(*picker)[0]->font(), TestHooks::NameButtons(*picker)[2]->font()); // all alike
        QVERIFY(Mainform->StatusPanel2->isHidden());

        // The keyboard: the first name has the focus, the arrows move it, Enter picks.
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[0]);
        QStyleOptionButton focused;
        focused.initFrom(TestHooks::NameButtons(*picker)[0]);
        QVERIFY2(focused.state & QStyle::State_KeyboardFocusChange, "the focus is drawn before any key is pressed");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[1]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(user.pupil, std::string("はなこ"));
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：はなこ"));
        QVERIFY(Mainform->StatusPanel2->isVisible());
        QVERIFY2(!Mainform->Button12->isEnabled(), "a name picked at start-up starts nothing");

        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QTRY_COMPARE(Entries(ClassFolder() + "/はなこ"), QStringList({ "kekka20240309140507.csv" }));
        QCOMPARE(KekkaForm->ListView1->toolTip(),
            QString::fromStdString("結果ファイルの保存先：" + ClassFolder() + "/はなこ/"));
        KekkaForm->close();

        // Another pupil, from the menu: the one chosen so far has the focus.
        Mainform->Pick1->trigger();
        QTRY_VERIFY(picker->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[1]);
        QTest::mouseClick(TestHooks::NameButtons(*picker)[0], Qt::LeftButton);
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：たろう"));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QTRY_COMPARE(Entries(ClassFolder() + "/たろう"), QStringList({ "kekka20240309140507.csv" }));
        QCOMPARE(Entries(ClassFolder() + "/はなこ"), QStringList({ "kekka20240309140507.csv" }));
        // Nothing waits on this machine; the class list read last is kept here.
        QTRY_COMPARE(Entries(m_dir->Path()), QStringList({ "1-2", "pikuno.ini", "名簿の控え.txt", "足し算.csv" }));
    }

    void startWithoutANameOpensThePickerAndThenRuns()
    {
        PrepareClass({ "たろう", "はなこ" }, "[Setting]\r\nkanji=1\r\n");
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QCOMPARE(ShownPicker()->Heading->text(), QString("名前を選んでください"));
        QTest::keyClick(ShownPicker(), Qt::Key_Escape); // closed without a name
        QCOMPARE(ShownPicker(), nullptr);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QTRY_VERIFY(ShownPicker() != nullptr);
        QVERIFY2(!Mainform->Button12->isEnabled(), "no run before a name");
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[1], Qt::LeftButton);
        QCOMPARE(ShownPicker(), nullptr);
        QCOMPARE(Mainform->StatusPanel2->text(), QString("名前：はなこ"));
        QVERIFY2(Mainform->Button12->isEnabled(), "the run Start asked for begins");
        QCOMPARE(Mainform->Label2->text().isEmpty(), false);
        RunToTheEnd();
        QTRY_VERIFY(fs::exists(ClassFolder() + "/はなこ/kekka20240309140507.csv"));
    }

    // Thirty children at one machine: after a run the name is let go, and the next child's run is theirs.
    void runEndLetsTheNameGo_data()
    {
        QTest::addColumn<QString>("ending"); // how the first run ends: "answered" or "stopped"
        QTest::addColumn<QString>("next"); // what comes next: keys in the picker Start opens, or "menu"
        QTest::addColumn<QString>("pupil"); // whose the second run is; empty: none
        QTest::newRow("the same child goes on with one press") << "answered"
                                                               << "Return"
                                                               << "たろう";
        QTest::newRow("another child picks their own") << "answered"
                                                       << "Right Return"
                                                       << "はなこ";
        QTest::newRow("a run stopped lets the name go too") << "stopped"
                                                            << "Right Space"
                                                            << "はなこ";
        QTest::newRow("the picker closed: no run") << "answered"
                                                   << "Escape"
                                                   << "";
        QTest::newRow("another name from the menu") << "answered"
                                                    << "menu"
                                                    << "はなこ";
    }
    void runEndLetsTheNameGo()
    {
        QFETCH(QString, ending);
        QFETCH(QString, next);
        QFETCH(QString, pupil);
        PrepareClass({ "たろう", "はなこ", "けん" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        // The name stays in sight while the run goes on, and no other name can be picked meanwhile.
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：たろう"));
        QVERIFY(Mainform->StatusPanel2->isVisible());
        QVERIFY(!Mainform->Pick1->isEnabled());
        if (ending == "stopped") {
            m_platform->monotonicMs += 1000;
            QTest::mouseClick(Mainform->Key(user.answer), Qt::LeftButton);
            QTest::mouseClick(Mainform->Button12, Qt::LeftButton);
        } else {
            QTest::mouseClick(Mainform->Key(5), Qt::LeftButton); // a miss first
            RunToTheEnd();
        }
        // The child who finished sees their run: the screen and the results window are theirs.
        QVERIFY(KekkaForm->isVisible());
        QCOMPARE(KekkaForm->PupilLabel->text(), QString("たろう"));
        QVERIFY(KekkaForm->PupilLabel->isVisible());
        QCOMPARE(Mainform->Progress->Text(), ending == "stopped" ? QString("○ 1/1") : QString("○ 1/2"));
        QCOMPARE(Mainform->Label4->text(), QString("あたり"));
        QVERIFY(!Mainform->StatusPanel0->text().isEmpty());
        QCOMPARE(Mainform->StatusPanel2->text(), QString("なまえ：たろう"));
        QVERIFY(Mainform->Pick1->isEnabled());
        // The run goes to the class folder off the window's thread.
        QTRY_COMPARE(Entries(ClassFolder() + "/たろう"), QStringList({ "kekka20240309140507.csv" }));

        if (next == "menu") {
            Mainform->Pick1->trigger();
        } else {
            QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
            // Start asked who is there: nothing of the last run stays, the results window included.
            QVERIFY(!Mainform->Button12->isEnabled());
            for (const TLabel* label : { Mainform->Label2, Mainform->Label4 })
                QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
            QCOMPARE(Mainform->StatusPanel0->text(), QString());
            QCOMPARE(Mainform->Progress->Text(), QString());
            QCOMPARE(Mainform->windowTitle(), QString("すうゆうちょう"));
            QVERIFY(Mainform->StatusPanel2->isHidden());
            QVERIFY(!KekkaForm->isVisible());
            QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 0);
        }
        QTRY_VERIFY(ShownPicker() != nullptr); // once the class list is read off the GUI thread
        TNamePicker* picker = ShownPicker();
        // The child who just finished comes first.
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[0]);
        if (next == "menu") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(ShownPicker(), nullptr);
            QVERIFY2(!Mainform->Button12->isEnabled(), "a name from the menu starts nothing");
            QCOMPARE(Mainform->Progress->Text(), QString());
            QCOMPARE(Mainform->Label4->text(), QString());
            QVERIFY(!KekkaForm->isVisible());
            QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        } else {
            for (const QString& key : next.split(' '))
                QTest::keyClick(QApplication::focusWidget(),
                    key == "Return"      ? Qt::Key_Return
                        : key == "Right" ? Qt::Key_Right
                        : key == "Space" ? Qt::Key_Space
                                         : Qt::Key_Escape);
        }
        QTRY_COMPARE(ShownPicker(), nullptr);
        if (pupil.isEmpty()) {
            QVERIFY(!Mainform->Button12->isEnabled());
            QVERIFY(Mainform->StatusPanel2->isHidden());
            QCOMPARE(Mainform->Progress->Text(), QString());
            QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
            QTRY_VERIFY2(ShownPicker() != nullptr, "Start asks again");
            QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*ShownPicker())[0]);
            return;
        }
        QCOMPARE(Mainform->StatusPanel2->text(), "なまえ：" + pupil);
        QTRY_VERIFY(Mainform->Button12->isEnabled());
        RunToTheEnd();
        QCOMPARE(KekkaForm->PupilLabel->text(), pupil);
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 2);
        const QStringList second = pupil == "たろう"
            ? QStringList({ "kekka20240309140507.csv", "kekka20240309140507_2.csv" })
            : QStringList({ "kekka20240309140507.csv" });
        QTRY_COMPARE(Entries(ClassFolder() + "/" + pupil.toStdString()), second);
        if (pupil != "たろう")
            QTRY_COMPARE(Entries(ClassFolder() + "/たろう"), QStringList({ "kekka20240309140507.csv" }));
        QCOMPARE(Entries(ClassFolder() + "/けん"), QStringList());
    }

    // The teacher changes the class after a child's run: a child taken off the list, or a class set
    // aside, lets the name go and the run leaves the screen; a child renamed keeps their run.
    void classChangeAfterARunLetsTheNameGo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pupil"); // at this machine afterwards
        QTest::newRow("taken off the list") << "remove"
                                            << "";
        QTest::newRow("no class") << "no class"
                                  << "";
        QTest::newRow("renamed") << "rename"
                                 << "太郎";
    }
    void classChangeAfterARunLetsTheNameGo()
    {
        QFETCH(QString, change);
        QFETCH(QString, pupil);
        PrepareClass({ "たろう", "はなこ" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QCOMPARE(Mainform->Progress->Text(), QString("○ 2/2"));
        TClassForm* form = OpenClassWindow();
        QVERIFY(form != nullptr);
        form->NameList->setCurrentRow(0);
        if (change == "remove") {
            QTest::mouseClick(form->RemoveButton, Qt::LeftButton);
        } else if (change == "rename") {
            TypeName(form, "太郎");
            QTest::mouseClick(form->RenameButton, Qt::LeftButton);
        } else {
            QTest::mouseClick(form->NoClassButton, Qt::LeftButton);
        }
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(m_messages.empty());
        QCOMPARE(QString::fromStdString(user.pupil), pupil);
        const bool kept = !pupil.isEmpty();
        QCOMPARE(Mainform->Progress->Text(), kept ? QString("○ 2/2") : QString());
        QCOMPARE(Mainform->Label4->text(), kept ? QString("あたり") : QString());
        QCOMPARE(Mainform->Label2->text().isEmpty(), !kept);
        QCOMPARE(Mainform->StatusPanel0->text().isEmpty(), !kept);
        QCOMPARE(KekkaForm->isVisible(), kept);
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), kept ? 2 : 0);
        QCOMPARE(Mainform->StatusPanel2->isHidden(), !kept);
    }

    // Whose run it is, in the results window: a long name in a smaller size, and without a class nothing.
    void resultsWindowNamesTheChild()
    {
        PrepareClass({ "ながいなまえのこどもさん" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QLabel* label = KekkaForm->PupilLabel;
        QCOMPARE(label->toolTip(), QString("ながいなまえのこどもさん"));
        QVERIFY(label->isVisible());
        QVERIFY(label->font().pixelSize() < 19);
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
        QVERIFY(!label->geometry().intersects(KekkaForm->Button1->geometry()));
        QVERIFY(!label->geometry().intersects(KekkaForm->ListView1->geometry()));
        QVERIFY(KekkaForm->rect().contains(label->geometry()));
    }

    void classWithoutNamesStartsAsWithout()
    {
        PrepareClass({});
        Open();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(ShownPicker(), nullptr);
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        QCOMPARE(ShownPicker(), nullptr);
        RunToTheEnd();
        QVERIFY(fs::exists(m_dir->File("kekka20240309140507.csv")));
        QVERIFY(KekkaForm->PupilLabel->isHidden());
        // The menu's picker says there is no name.
        Mainform->Pick1->trigger();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QVERIFY(ShownPicker()->EmptyLabel->isVisible());
        QCOMPARE(ShownPicker()->EmptyLabel->text(), QString("めいぼに なまえが ありません"));
    }

    void largeClassScrolls()
    {
        std::vector<std::string> names;
        for (int i = 1; i <= 40; ++i)
            names.push_back("こ" + std::to_string(i));
        PrepareClass(names);
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        TNamePicker* picker = ShownPicker();
        QCOMPARE(TestHooks::NameButtons(*picker).size(), size_t(40));
        QScrollBar* bar = picker->NameArea->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QVERIFY(picker->height() < 600);
        const auto shown = [picker](const TButton* button) {
            const QRect inView(button->mapTo(picker->NameArea->viewport(), QPoint(0, 0)), button->size());
            return picker->NameArea->viewport()->rect().contains(inView);
        };
        QVERIFY(!shown(TestHooks::NameButtons(*picker)[39]));
        // Down the rows to the last name: the list scrolls along.
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[0]);
        for (int row = 0; row < 6; ++row)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[36]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // no row below: stays
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[39]);
        QVERIFY(shown(TestHooks::NameButtons(*picker)[39]));
        QVERIFY(bar->value() > 0);
        // Tab goes round to the first name, which comes back into view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*picker)[0]);
        QVERIFY(shown(TestHooks::NameButtons(*picker)[0]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(user.pupil, std::string("こ1"));
    }

    // A share that is gone at the end of a run: the pupil sees the run and a line that it goes later,
    // no error; the run waits whole on this machine, and reaches the pupil's folder once, when the
    // class folder answers again: at the next run, and at the next read of the records.
    void aRunThatCannotReachTheShareWaitsHereAndGoesOnce()
    {
        PrepareClass({ "たろう" });
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        fs::rename(ClassFolder(), m_dir->File("away")); // the share is no longer mounted
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 2);
        QTRY_VERIFY(KekkaForm->SendLater->isVisible());
        QCOMPARE(KekkaForm->SendLater->text(), QString("けっかは あとで クラスの フォルダーに おくります"));
        QCOMPARE(KekkaForm->size(), QSize(400, 380)); // the designed window, and the line below it
        QVERIFY2(m_messages.empty(), "no error for a run that waits");
        const std::vector<WaitingRun> waiting = WaitingRuns(ClassFolder());
        QCOMPARE(waiting.size(), size_t(1));
        QCOMPARE(waiting[0].pupil, std::string("たろう"));
        const std::string bytes = ReadBytes(waiting[0].path);
        QVERIFY(bytes.starts_with(*Utf8ToCp932("回数,問題,答え,結果,時間\r\n1,1+1,2,○,1.0\r\n")));
        QVERIFY(!fs::exists(ClassFolder()));
        KekkaForm->close();

        // Back: the next run goes, and the one that waited after it; the window is the designed one.
        fs::rename(m_dir->File("away"), ClassFolder());
        m_platform->now.second += 30;
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        // The run's end let the name go: the same child goes on with one press.
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*ShownPicker())[0]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        RunToTheEnd();
        QTRY_COMPARE(
            Entries(ClassFolder() + "/たろう"), QStringList({ "kekka20240309140507.csv", "kekka20240309140537.csv" }));
        QCOMPARE(ReadBytes(ClassFolder() + "/たろう/kekka20240309140507.csv"), bytes);
        QVERIFY(KekkaForm->SendLater->isHidden());
        QCOMPARE(KekkaForm->size(), QSize(400, 356));
        QTRY_VERIFY(WaitingRuns(ClassFolder()).empty());
        QTRY_VERIFY2(!fs::exists(m_dir->File(kWaitingRunsFolder)), "nothing is left waiting");
        KekkaForm->close();

        // Away during a run, back before the records are read: the read sends it first.
        fs::rename(ClassFolder(), m_dir->File("away"));
        m_platform->now.minute += 1;
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        // The name again, from the list kept on this machine: the share is away.
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), TestHooks::NameButtons(*ShownPicker())[0]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        RunToTheEnd();
        QTRY_VERIFY(KekkaForm->SendLater->isVisible());
        KekkaForm->close();
        fs::rename(m_dir->File("away"), ClassFolder());
        Mainform->Records1->trigger();
        QTRY_COMPARE(Entries(ClassFolder() + "/たろう").size(), 3);
        QVERIFY(WaitingRuns(ClassFolder()).empty());
        QVERIFY(m_messages.empty());
    }

    // Kept nowhere: this machine's folder refuses the run as well as the share. The designed error
    // box then says why, and the run is listed all the same.
    void aRunKeptNowhereShowsTheDesignedError()
    {
        PrepareClass({ "たろう" });
        WriteFile("plain", "");
        m_platform->folders.results = m_dir->File("plain/"); // a path through a regular file
        Open();
        QTRY_VERIFY(ShownPicker() != nullptr);
        QTest::mouseClick(TestHooks::NameButtons(*ShownPicker())[0], Qt::LeftButton);
        fs::rename(ClassFolder(), m_dir->File("away"));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        RunToTheEnd();
        QTRY_COMPARE(m_messages.size(), size_t(1));
        QCOMPARE(m_messages[0].kind, QString("error"));
        QCOMPARE(m_messages[0].text, QString("Invalid filename."));
        QCOMPARE(KekkaForm->ListView1->topLevelItemCount(), 2); // the run is listed, though not saved
        QVERIFY(KekkaForm->SendLater->isHidden());
        QVERIFY(!fs::exists(ClassFolder()));
    }

    void folderDialogChoosesAFolderAboveEveryWindow()
    {
        TestHooks::RecordMessages(nullptr);
        fs::create_directories(ClassFolder() + "/sub");
        Open();
        TClassForm* form = OpenClassWindow();
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        bool dirsOnly = false;
        bool onTop = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* owner = nullptr;
        QString title;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            mode = dialog->fileMode();
            dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            onTop = dialog->windowFlags() & Qt::WindowStaysOnTopHint;
            modality = dialog->windowModality();
            owner = OwnerOf(dialog);
            title = dialog->windowTitle();
            dialog->setDirectory(QString::fromStdString(ClassFolder()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        poll->start(5);
        QTest::mouseClick(form->ChooseButton, Qt::LeftButton);
        QTRY_VERIFY(!form->Reading());
        QCOMPARE(mode, QFileDialog::Directory);
        QVERIFY(dirsOnly && onTop);
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(owner, form);
        QCOMPARE(title, QString("クラスのフォルダーを選ぶ"));
        QCOMPARE(form->FolderEdit->text(), QString::fromStdString(ClassFolder()));
    }
};

QTEST_MAIN(tst_class)
#include "tst_class.moc"
