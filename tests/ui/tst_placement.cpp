// Every window on the screen, on the screens that schools use: CTest runs this once a screen of the
// table below, offscreen, with the screen's pixels and the scale factor set before the application
// exists. Each window opens inside the screen's available area with the frame a window manager
// draws around it (openbox's, told as the manager tells it; the platform draws none), keeps its
// designed size where it has one, and every control in it can be reached: seen whole, or scrolled to.
#include "engine/formats/ClassList.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/About.h"
#include "ui/OpF.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/RunChart.h"
#include "ui/handon/HandOn.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/pupil/NamePicker.h"
#include "ui/pupil/SizePresets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>

namespace {

// A screen as the test is run on it: its pixels, the scale factor, and what the large preset becomes
// on it (the largest that fits the area).
struct ScreenCase {
    int width, height;
    double factor;
    const SizePreset* large;
};
const ScreenCase kScreens[] = {
    { 1366, 768, 1.0, &kLarge }, // the commonest school laptop
    { 1280, 800, 1.0, &kLarge }, { 1920, 1080, 1.5, &kLarge }, { 2560, 1440, 2.0, &kLarge },
    { 1280, 1024, 2.0, &kStandard }, // 640x512: the large window would not fit
};

const ScreenCase* ThisScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    for (const ScreenCase& c : kScreens) {
        if (QSize(c.width, c.height) == pixels && std::abs(c.factor - screen->devicePixelRatio()) < 0.01)
            return &c;
    }
    return nullptr;
}

// The small controls a teacher or a pupil presses or types in, as against the parts of a control
// (the editor of a spin box, the buttons of a scroll bar) and the views, which may be larger than
// the window and need only show some of themselves.
bool IsPart(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

// What of a control is seen, in its window's coordinates: its rectangle cut by every scroll area's
// viewport it lies in, after each has scrolled to it.
QRect SeenOf(QWidget* control)
{
    QWidget* window = control->window();
    for (QWidget* p = control->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(control, 0, 0);
    }
    QRect seen(control->mapTo(window, QPoint(0, 0)), control->size());
    for (QWidget* p = control->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            seen &= QRect(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
    }
    return seen & window->rect();
}

// The frame openbox draws: a title bar of 20 pixels, borders of 1 and a bottom edge of 5.
const QMargins kFrame { 1, 20, 1, 5 };

// A window as it stands on the screen with its frame.
QRect Outer(const QWidget* window) { return window->geometry().marginsAdded(kFrame); }

} // namespace

class tst_placement : public QObject, WindowsFixture {
    Q_OBJECT

    std::string ClassFolder() const { return m_dir->File("1-2"); }

    // A class of thirty, whose first pupils have run: the name picker scrolls, the records list them.
    void MakeClass()
    {
        std::vector<std::string> names;
        for (int i = 1; i <= 30; ++i)
            names.push_back("せいと" + std::to_string(i));
        std::filesystem::create_directory(ClassFolder());
        WriteClassList(ClassFolder(), names);
        for (int i = 0; i < 3; ++i) {
            std::filesystem::create_directories(ClassFolder() + "/" + names[static_cast<std::size_t>(i)]);
            WriteBytes(ClassFolder() + "/" + names[static_cast<std::size_t>(i)] + "/kekka2024030809000" + "0.csv",
                ResultsFile({ "3+4 ○ 2.5", "5-2 × 4.0", "8+6 ○ 3.0" }));
        }
        WriteFile("pikuno.ini", ClassSettings(ClassFolder()));
    }

    static QWidget* Shown(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        }
        return nullptr;
    }

    // The window lies inside the available area, and every control of it can be reached.
    static void VerifyWhole(QWidget* window)
    {
        const QRect area = AvailableArea(window);
        const QRect outer = Outer(window);
        QVERIFY2(area.contains(outer),
            qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                           .arg(window->objectName())
                           .arg(outer.x())
                           .arg(outer.y())
                           .arg(outer.width())
                           .arg(outer.height())
                           .arg(area.width())
                           .arg(area.height())));
        int controls = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || IsPart(w))
                continue;
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w);
            const bool view = qobject_cast<QAbstractItemView*>(w) != nullptr;
            if (!control && !view)
                continue;
            ++controls;
            const QRect seen = SeenOf(w);
            if (control)
                QVERIFY2(
                    seen.size() == w->size(), qPrintable(w->objectName() + " is cut: " + w->metaObject()->className()));
            else // a list shows some of its rows at least
                QVERIFY2(seen.height() >= std::min(w->height(), 60) && seen.width() >= std::min(w->width(), 60),
                    qPrintable(w->objectName() + " is hidden"));
        }
        QVERIFY(controls > 0);
    }

private slots:
    void initTestCase()
    {
        UseJapaneseTexts(*qApp);
        QVERIFY2(ThisScreen() != nullptr, "run on a screen of the table, as CTest runs it");
        // The records window with its chart and the buttons of what it hands on, as installed.
        TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        TestHooks::LookForHandOnIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
    }
    void cleanupTestCase()
    {
        TestHooks::LookForRunChartIn({});
        TestHooks::LookForHandOnIn({});
    }
    void init()
    {
        TestHooks::TellWindowFrames([](const QWidget*) { return std::optional(kFrame); });
        MakeWindows();
    }
    void cleanup() { RemoveWindows(); }

    // The main window at each preset: the designed size where it fits, else the largest that does;
    // every key on the screen.
    void mainWindowAtEachPreset_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("preset"); // what it gives here: 0 large, 1 standard, 2 small
        QTest::newRow("at start") << QString() << 1;
        QTest::newRow("large") << "L1" << (ThisScreen()->large == &kLarge ? 0 : 1);
        QTest::newRow("standard") << "M1" << 1;
        QTest::newRow("small") << "S2" << 2;
    }
    void mainWindowAtEachPreset()
    {
        QFETCH(QString, item);
        QFETCH(int, preset);
        const SizePreset* const presets[] = { &kLarge, &kStandard, &kSmall };
        Open();
        if (!item.isEmpty())
            Mainform->findChild<QAction*>(item)->trigger();
        QCOMPARE(Outer(Mainform).size(), presets[preset]->window);
        for (int k = 0; k <= 10; ++k)
            QCOMPARE(Mainform->Key(k)->size(), presets[preset]->key);
        VerifyWhole(Mainform);
    }

    // Every other window, opened as the program opens it.
    void everyWindowOnTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("ofClass");
        QTest::addColumn<QSize>("designed"); // the client size of a designed window, or nothing
        QTest::newRow("results") << "KekkaForm" << false << QSize(400, 356);
        QTest::newRow("options") << "OpForm" << false << QSize(405, 215);
        QTest::newRow("about") << "AboutBox" << false << QSize(314, 165);
        QTest::newRow("name picker") << "NamePicker" << true << QSize();
        QTest::newRow("check") << "CheckForm" << false << QSize();
        QTest::newRow("records") << "RecordsForm" << false << QSize();
        QTest::newRow("records of a class") << "RecordsForm" << true << QSize();
        QTest::newRow("records of one pupil") << "RecordsForm.pupil" << true << QSize();
        QTest::newRow("drill maker") << "DrillForm" << false << QSize();
        QTest::newRow("class settings") << "ClassForm" << true << QSize();
    }
    void everyWindowOnTheScreen()
    {
        QFETCH(QString, window);
        QFETCH(bool, ofClass);
        QFETCH(QSize, designed);
        if (ofClass)
            MakeClass();
        Open();
        // The name picker shows at start-up with a class; the other windows want it out of the way.
        if (ofClass) {
            QTRY_VERIFY(Shown("NamePicker") != nullptr);
            if (window != "NamePicker")
                NamePickerWindow()->close();
        }
        const QString name = window.section('.', 0, 0);
        if (name == "KekkaForm")
            KekkaForm->ShowResults(Mainform);
        else if (name == "OpForm")
            Mainform->O1->trigger();
        else if (name == "AboutBox")
            Mainform->About1->trigger();
        else if (name == "CheckForm")
            Mainform->Check1->trigger();
        else if (name == "ClassForm")
            Mainform->Class1->trigger();
        else if (name == "RecordsForm" || name == "DrillForm") {
            Mainform->Records1->trigger();
            QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
            if (window.endsWith(".pupil")) {
                RecordsWindow()->PupilList->clearSelection();
                RecordsWindow()->PupilList->topLevelItem(0)->setSelected(true);
            }
            if (name == "DrillForm")
                RecordsWindow()->MakeButton->click();
        }
        QWidget* shown = nullptr;
        QTRY_VERIFY((shown = Shown(qPrintable(name))) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        if (designed.isValid())
            QCOMPARE(shown->size(), designed);
        VerifyWhole(shown);
        if (name != "NamePicker") // the main window below stays whole as well
            VerifyWhole(Mainform);
    }
};

QTEST_MAIN(tst_placement)
#include "tst_placement.moc"
