// The layer between the windows and the desktop, offscreen: the file dialogs never open the files
// they list, the records chart's module says why it cannot be used, the program's icon has a
// picture for every size, the desktop opener says in the log why a document did not open, and the
// colours the program chooses keep their contrast on any palette.
#include "tests/support/TempDir.h"
#include "ui/About.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/RunChart.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/DesktopOpen.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPluginLoader>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file that holds up whoever opens it, as /proc/kmsg holds up whoever reads it: a write lease
// makes every other open wait until the lease is let go. A watchdog thread lets go as soon as an
// open waits and notes that one did, so the fault shows as a failure, never as a test that hangs.
class FileThatBlocks {
public:
    explicit FileThatBlocks(const std::string& path)
    {
        std::signal(SIGIO, SIG_IGN); // the kernel tells the lease holder of every open with SIGIO
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        static constexpr char kText[] = "kernel: a line that never ends\n";
        if (m_fd < 0 || ::write(m_fd, kText, sizeof kText - 1) != sizeof kText - 1
            || ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0)
            return;
        m_held = true;
        m_watchdog = std::thread([this] {
            while (!m_done.load()) {
                if (::fcntl(m_fd, F_GETLEASE) != F_WRLCK) { // the lease is being broken: an open waits
                    m_opened = true;
                    ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FileThatBlocks()
    {
        m_done = true;
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileThatBlocks(const FileThatBlocks&) = delete;
    FileThatBlocks& operator=(const FileThatBlocks&) = delete;

    bool Held() const { return m_held; }
    bool Opened() const { return m_opened.load(); }

private:
    int m_fd = -1;
    bool m_held = false;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_opened { false };
    std::thread m_watchdog;
};

// Turns a logging category's info messages on for one test.
class LoggingOn {
public:
    explicit LoggingOn(const char* category)
    {
        QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".info=true"));
    }
    ~LoggingOn() { QLoggingCategory::setFilterRules({}); }
};

// Points the desktop's freedesktop folders (applications, associations) at a folder of the test's.
class DesktopFolders {
public:
    explicit DesktopFolders(const QString& folder)
    {
        for (std::size_t i = 0; i < std::size(kVars); ++i) {
            m_saved[i] = qgetenv(kVars[i]);
            qputenv(kVars[i], (folder + kVars[i]).toUtf8());
        }
    }
    ~DesktopFolders()
    {
        for (std::size_t i = 0; i < std::size(kVars); ++i)
            qputenv(kVars[i], m_saved[i]);
    }

private:
    static constexpr const char* kVars[] = { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" };
    QByteArray m_saved[std::size(kVars)];
};

} // namespace

class tst_platform : public QObject {
    Q_OBJECT

    // Calls `look` on the file dialog every few milliseconds once it is open, until it returns true
    // or ten seconds have passed, then closes the dialog.
    void WatchFileDialog(std::function<bool(QFileDialog*)> look)
    {
        auto* poll = new QTimer(this);
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        connect(poll, &QTimer::timeout, this, [poll, look, since] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            if (!look(dialog) && since->elapsed() < 10'000)
                return;
            poll->deleteLater();
            poll->stop();
            dialog->reject();
        });
        poll->start(10);
    }

private slots:
    void fileDialogsNeverOpenTheFilesTheyList_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("opens");
        QTest::newRow("open dialog") << "open" << false;
        QTest::newRow("save dialog") << "save" << false;
        // The watch itself: guessing the type from the contents opens the file.
        QTest::newRow("the MIME database by content") << "contents" << true;
    }

    void fileDialogsNeverOpenTheFilesTheyList()
    {
        QFETCH(QString, who);
        QFETCH(bool, opens);
        TempDir dir;
        WriteBytes(dir.File("a.csv"), "1,+,1\r\n");
        // No extension: only its contents could tell its type, as with /proc/kmsg.
        FileThatBlocks kmsg(dir.File("kmsg"));
        if (!kmsg.Held())
            QSKIP("this file system takes no lease on a file, so an open cannot be held up");
        const QString folder = QString::fromStdString(dir.Path());
        if (who == "contents") {
            QMimeDatabase().mimeTypeForFile(folder + "kmsg");
            QCOMPARE(kmsg.Opened(), opens);
            return;
        }
        QStringList listed;
        bool iconsShown = false;
        WatchFileDialog([&](QFileDialog* dialog) {
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            const QAbstractItemModel* model = view->model();
            listed.clear();
            iconsShown = true;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex name = model->index(row, 0, view->rootIndex());
                listed << name.data().toString();
                iconsShown = iconsShown && !name.data(Qt::DecorationRole).value<QIcon>().isNull()
                    && !model->index(row, 2, view->rootIndex()).data().toString().isEmpty(); // its type
            }
            listed.sort();
            return listed == QStringList({ "a.csv", "kmsg" }) && iconsShown;
        });
        if (who == "open")
            RunOpenDialog(nullptr, { folder, {} });
        else
            RunSaveDialog(nullptr, { folder, QStringLiteral("new.csv"), {} });
        QCOMPARE(listed, QStringList({ "a.csv", "kmsg" }));
        QVERIFY(iconsShown);
        QVERIFY2(kmsg.Opened() == opens,
            "the dialog opened a file it lists: had it been one whose read never returns, the program would hang");
    }

    void chartModuleThatCannotBeUsedSaysWhy_data()
    {
        QTest::addColumn<QString>("module"); // what is found as pikuno-chart.so
        QTest::addColumn<QString>("reason"); // what the window and the log name; empty: what Qt's loader says
        QTest::newRow("a file that is no library") << "text" << QString();
        QTest::newRow("a library of the old entry point") << CHART_MODULES_DIR "/old-entry" << QString();
        QTest::newRow("a plugin of an earlier interface") << CHART_MODULES_DIR "/old-interface"
                                                          << "io.github.suyucho.pikuno.RunChartFactory/0";
    }

    void chartModuleThatCannotBeUsedSaysWhy()
    {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        TempDir dir;
        QString folder = module;
        if (module == "text") {
            WriteBytes(dir.File("pikuno-chart.so"), "not a library\n");
            folder = QString::fromStdString(dir.Path());
        }
        const QString path = QDir(folder).filePath(QStringLiteral("pikuno-chart.so"));
        if (reason.isEmpty()) {
            QPluginLoader loader(path);
            QVERIFY(!loader.load());
            reason = loader.errorString();
        }
        const LoggingOn log("pikuno.chart");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(reason)));
        TestHooks::LookForRunChartIn(folder);
        TRecordsForm records;
        TestHooks::LookForRunChartIn({});
        auto* label = qobject_cast<QLabel*>(records.ChartView);
        QVERIFY(label != nullptr);
        QVERIFY2(label->text().contains(path) && label->text().contains(reason), qPrintable(label->text()));
    }

    void programIconHasAPictureForEverySize()
    {
        const auto pixels = [](const QPixmap& pixmap) {
            QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            image.setDevicePixelRatio(1.0);
            return image;
        };
        const QIcon icon = ProgramIcon();
        for (const int size : { 16, 24, 32, 48, 64, 128 })
            QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
        // On a screen of twice the pixels the 32-pixel icon is the 64-pixel picture, not a stretched one.
        QCOMPARE(pixels(icon.pixmap(QSize(32, 32), 2.0)), pixels(icon.pixmap(QSize(64, 64))));

        QWidget main;
        main.resize(640, 460);
        TAboutBox about;
        about.ShowAbove(&main);
        QCOMPARE(pixels(about.ProgramIcon->pixmap()), pixels(icon.pixmap(QSize(32, 32))));
    }

    void desktopOpenerSaysWhyADocumentDidNotOpen_data()
    {
        QTest::addColumn<bool>("viewer"); // a desktop entry that claims compiled help
        QTest::addColumn<QString>("why");
        QTest::newRow("no application for its type") << false << "no application";
        // The offscreen platform opens nothing, whatever the desktop's associations say.
        QTest::newRow("the desktop does not open it") << true << "did not open";
    }

    void desktopOpenerSaysWhyADocumentDidNotOpen()
    {
        QFETCH(bool, viewer);
        QFETCH(QString, why);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.Path());
        const DesktopFolders desktop(folder);
        if (viewer) {
            std::filesystem::create_directories(dir.File("XDG_DATA_DIRS/applications"));
            WriteBytes(dir.File("XDG_DATA_DIRS/applications/viewer.desktop"),
                "[Desktop Entry]\nName=V\nExec=v %f\nMimeType=application/vnd.ms-htmlhelp;\n");
        }
        WriteBytes(dir.File("pikuno.chm"), "ITSF");
        const LoggingOn log("pikuno.help");
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QRegularExpression::escape(why) + ".*" + QRegularExpression::escape(folder)));
        QVERIFY(!OpenDocument(folder + "pikuno.chm"));
    }

    // The figures WCAG 2 publishes for these pairs.
    void contrastRatiosAreWcagsFigures_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor("#000000") << QColor("#ffffff") << 21.0;
        QTest::newRow("white on black") << QColor("#ffffff") << QColor("#000000") << 21.0;
        QTest::newRow("a colour on itself") << QColor("#308cc6") << QColor("#308cc6") << 1.0;
        QTest::newRow("#767676 on white") << QColor("#767676") << QColor("#ffffff") << 4.54;
        QTest::newRow("#777777 on white") << QColor("#777777") << QColor("#ffffff") << 4.48;
        QTest::newRow("red on white") << QColor("#ff0000") << QColor("#ffffff") << 4.00;
        QTest::newRow("red on black") << QColor("#ff0000") << QColor("#000000") << 5.25;
        QTest::newRow("blue on white") << QColor("#0000ff") << QColor("#ffffff") << 8.59;
    }
    void contrastRatiosAreWcagsFigures()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.005, qPrintable(QString::number(ContrastRatio(a, b))));
    }

    // The judgement's black is the palette's text colour; its red is pure red wherever that keeps
    // 3:1 against the window, and elsewhere the nearest red that does.
    void judgementColoursReadOnEveryWindow_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<int>("red"); // 0: pure red; 1: a lighter red; -1: a darker one
        QTest::newRow("Qt's light palette") << QColor("#efefef") << QColor("#000000") << 0;
        QTest::newRow("GTK's Adwaita dark") << QColor("#323232") << QColor("#f0f0f0") << 0;
        QTest::newRow("black") << QColor("#000000") << QColor("#ffffff") << 0;
        QTest::newRow("a dark grey window") << QColor("#505050") << QColor("#ffffff") << 1;
        QTest::newRow("a light grey window") << QColor("#c0c0c0") << QColor("#000000") << -1;
    }
    void judgementColoursReadOnEveryWindow()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(int, red);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QCOMPARE(PaintColour(clBlack, palette), text);
        QCOMPARE(PaintColour(clWindowText, palette), text);
        const QColor painted = PaintColour(clRed, palette);
        QVERIFY2(ContrastRatio(painted, window) >= 3.0, qPrintable(painted.name()));
        if (red == 0) {
            QCOMPARE(painted, QColor(Qt::red));
            return;
        }
        const QColor hsl = painted.toHsl();
        QCOMPARE(hsl.hslHue(), 0);
        QVERIFY(hsl.hslSaturation() > 250);
        QCOMPARE(hsl.lightness() > QColor(Qt::red).lightness(), red > 0);
        // The nearest: one step of lightness back toward pure red falls short.
        const QColor nearer = QColor::fromHsl(0, 255, hsl.lightness() - red);
        QVERIFY2(ContrastRatio(nearer, window) < 3.0, qPrintable(nearer.name()));
    }

    // The application's selection reads at the contrast of list text; a desktop's that reads already
    // stays as it is.
    void selectionKeepsItsContrast_data()
    {
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Qt's light palette") << QColor("#308cc6") << QColor("#ffffff") << true;
        QTest::newRow("GTK's Adwaita dark") << QColor("#308cc6") << QColor("#f0f0f0") << true;
        QTest::newRow("light text on a dark blue") << QColor("#1b4f72") << QColor("#ffffff") << false;
        QTest::newRow("dark text on a light blue") << QColor("#a6d0f0") << QColor("#000000") << false;
        QTest::newRow("dark text on a mid blue") << QColor("#3d8fd0") << QColor("#101010") << true;
    }
    void selectionKeepsItsContrast()
    {
        QFETCH(QColor, highlight);
        QFETCH(QColor, text);
        QFETCH(bool, changed);
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::HighlightedText, text);
        QApplication::setPalette(palette);
        KeepSelectionReadable();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            const QColor now = QApplication::palette().color(group, QPalette::Highlight);
            QCOMPARE(now != highlight, changed);
            QVERIFY2(ContrastRatio(now, text) >= kListTextContrast, qPrintable(now.name()));
            QCOMPARE(now.hslHue(), highlight.hslHue());
        }
        QApplication::setPalette(before);
    }

    // The question about edits not saved, as the teacher meets it: Return saves (the default), the
    // other buttons let the edits go or go back to them, Escape goes back.
    void theUnsavedQuestionSavesByDefault_data()
    {
        QTest::addColumn<QString>("press"); // a key, or a button's caption
        QTest::addColumn<int>("answer");
        QTest::newRow("Return") << "Return" << static_cast<int>(UnsavedAnswer::Save);
        QTest::newRow("保存しない") << "保存しない(&D)" << static_cast<int>(UnsavedAnswer::Discard);
        QTest::newRow("キャンセル") << "キャンセル" << static_cast<int>(UnsavedAnswer::Cancel);
        QTest::newRow("Escape") << "Escape" << static_cast<int>(UnsavedAnswer::Cancel);
    }
    void theUnsavedQuestionSavesByDefault()
    {
        QFETCH(QString, press);
        QFETCH(int, answer);
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            QCOMPARE(box->defaultButton()->text(), QString("保存する(&S)"));
            if (press == "Return" || press == "Escape")
                QTest::keyClick(box, press == "Return" ? Qt::Key_Return : Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == press)
                        b->click();
        });
        QWidget owner;
        QCOMPARE(static_cast<int>(AskToSave(&owner, "保存しますか？", "クラスの設定")), answer);
        buttons.sort();
        QCOMPARE(buttons, QStringList({ "キャンセル", "保存しない(&D)", "保存する(&S)" }));
    }

    // A file written says where it went, and opens the file or its folder with the desktop's own
    // application; where the desktop opens neither, a warning says so. Return only closes it.
    void aSavedFileCanBeOpenedOrItsFolder_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("opens"); // the desktop has an application for it
        QTest::addColumn<QString>("opened");
        QTest::newRow("開く") << "開く(&O)" << true << "/srv/1年1組/きろく.pdf";
        QTest::newRow("フォルダーを開く") << "フォルダーを開く(&F)" << true << "/srv/1年1組";
        QTest::newRow("閉じる") << "閉じる(&C)" << true << "";
        QTest::newRow("Return") << "Return" << true << "";
        QTest::newRow("nothing opens it") << "開く(&O)" << false << "/srv/1年1組/きろく.pdf";
    }
    void aSavedFileCanBeOpenedOrItsFolder()
    {
        QFETCH(QString, press);
        QFETCH(bool, opens);
        QFETCH(QString, opened);
        QStringList asked;
        TestHooks::CatchOpenedDocuments([&](const QString& path) { return asked << path, opens; });
        QString text;
        QStringList warnings;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            text = box->text();
            if (press == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == press)
                        b->click();
            // The warning that follows where nothing opens it.
            if (!opens)
                QTimer::singleShot(0, this, [&] {
                    if (auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        warnings << warning->text();
                        warning->accept();
                    }
                });
        });
        QWidget owner;
        ShowSaved(&owner, "PDF に保存しました。", "/srv/1年1組/きろく.pdf", "4 ページ");
        TestHooks::CatchOpenedDocuments(nullptr);
        QCOMPARE(text, QString("PDF に保存しました。\n/srv/1年1組/きろく.pdf\n4 ページ"));
        QCOMPARE(asked, opened.isEmpty() ? QStringList() : QStringList { opened });
        QCOMPARE(warnings,
            opens ? QStringList()
                  : QStringList {
                      opened + " を開けませんでした。デスクトップに、これを開くアプリケーションがありません。" });
    }
};

QTEST_MAIN(tst_platform)
#include "tst_platform.moc"
