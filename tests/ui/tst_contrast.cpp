// Every text of every window, offscreen, in the light palette the style gives and in the dark one
// that GTK's Adwaita dark theme gives: its colour against what it stands on, at WCAG AA (4.5:1;
// 3:1 for text of 24 px and more, or bold from 18.67 px). Both colours of every text are read from
// the pixels the window paints; only the records chart's lines are taken in the exact colour of
// their pens (against the pixels around each point), since a line one pixel wide is all edge.
// Disabled controls are left out: WCAG asks no contrast of an inactive control.
#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "tests/ui/WindowsFixture.h"
#include "ui/About.h"
#include "ui/OpF.h"
#include "ui/app/Windows.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/FluencyView.h"
#include "ui/desk/PracticeF.h"
#include "ui/desk/PracticeSetupBox.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RunChart.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/Contrast.h"
#include "ui/pupil/NamePicker.h"
#include "ui/pupil/ProgressCell.h"

#include <QAbstractItemView>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

Q_LOGGING_CATEGORY(lcContrast, "pikuno.test.contrast", QtWarningMsg)

namespace {

// The palette Qt's GTK platform theme makes of GTK_THEME=Adwaita:dark on Debian 12: role, its
// active and inactive colour, its disabled colour.
struct Role {
    QPalette::ColorRole role;
    QRgb normal, disabled;
};
constexpr Role kAdwaitaDark[] = {
    { QPalette::WindowText, 0xf0f0f0, 0x828282 },
    { QPalette::Button, 0x323232, 0x323232 },
    { QPalette::Light, 0x4b4b4b, 0x4b4b4b },
    { QPalette::Midlight, 0x2a2a2a, 0x2a2a2a },
    { QPalette::Dark, 0x212121, 0xbebebe },
    { QPalette::Mid, 0x262626, 0x262626 },
    { QPalette::Text, 0xf0f0f0, 0x828282 },
    { QPalette::BrightText, 0x4b4b4b, 0x4b4b4b },
    { QPalette::ButtonText, 0xf0f0f0, 0x828282 },
    { QPalette::Base, 0x242424, 0x323232 },
    { QPalette::Window, 0x323232, 0x323232 },
    { QPalette::Shadow, 0x191919, 0x252525 },
    { QPalette::Highlight, 0x308cc6, 0x919191 },
    { QPalette::HighlightedText, 0xf0f0f0, 0xf0f0f0 },
    { QPalette::Link, 0x308cc6, 0x308cc6 },
    { QPalette::LinkVisited, 0xff00ff, 0xff00ff },
    { QPalette::AlternateBase, 0x2b2b2b, 0x2b2b2b },
    { QPalette::ToolTipBase, 0xffffdc, 0xffffdc },
    { QPalette::ToolTipText, 0x000000, 0x000000 },
    { QPalette::PlaceholderText, 0xf0f0f0, 0xf0f0f0 },
};

QPalette AdwaitaDark()
{
    QPalette palette;
    for (const Role& r : kAdwaitaDark) {
        palette.setColor(QPalette::Active, r.role, QColor(r.normal));
        palette.setColor(QPalette::Inactive, r.role, QColor(r.normal));
        palette.setColor(QPalette::Disabled, r.role, QColor(r.disabled));
    }
    return palette;
}

// The contrast WCAG AA asks of text in this font.
double Bar(const QFont& font)
{
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (font.bold() && pixels * 3 >= 56) ? kLargeTextContrast : kTextContrast;
}

// A widget as it paints itself, three times over: the strokes of small text then have a core in
// the text's own colour, which anti-aliasing at one pixel a point would mix with the background.
QImage Picture(QWidget* widget)
{
    constexpr int kScale = 3;
    QImage picture(widget->size() * kScale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(kScale);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

// What an area of a picture shows (in the widget's own coordinates): the colour most of its pixels
// have, which the text stands on, and among the others the one that stands out most from it, which
// is the text's own colour where a stroke is solid.
struct Reading {
    QColor ground;
    QColor ink;
    double Ratio() const { return ContrastRatio(ink, ground); }
};

Reading Read(const QImage& picture, const QRect& area)
{
    const int scale = qRound(picture.devicePixelRatio());
    const QRect inside = QRect(area.topLeft() * scale, area.size() * scale).intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000];
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            reading.ground = QColor(it.key());
        }
    reading.ink = reading.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (ContrastRatio(QColor(it.key()), reading.ground) > reading.Ratio())
            reading.ink = QColor(it.key());
    return reading;
}

QString Name(const QColor& colour) { return colour.name(); }

// The readings of one window, and those below their bar.
class Survey {
public:
    Survey(QString palette, QStringList* failures)
        : m_palette(std::move(palette))
        , m_failures(failures)
    {
    }

    void Check(const QString& what, double ratio, double bar, const QString& colours)
    {
        const QString line = QStringLiteral("%1: %2: %3:1 (%4), needs %5:1")
                                 .arg(m_palette, what)
                                 .arg(ratio, 0, 'f', 2)
                                 .arg(colours)
                                 .arg(bar, 0, 'f', 1);
        qCDebug(lcContrast).noquote() << line;
        m_read << what;
        if (ratio < bar)
            *m_failures << line;
    }
    void Check(const QString& what, const Reading& r, double bar)
    {
        Check(what, r.Ratio(), bar, Name(r.ink) + QStringLiteral(" on ") + Name(r.ground));
    }
    // Whether a text whose description starts so was read.
    bool Saw(const QString& start) const
    {
        return std::any_of(m_read.cbegin(), m_read.cend(), [&](const QString& what) { return what.startsWith(start); });
    }

    // Every text of a window as it is painted now.
    void Window(QWidget* window)
    {
        const QImage picture = Picture(window);
        const QString title = window->objectName();
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (!w->isVisibleTo(window) || !w->isEnabled())
                continue;
            const QPoint at = w->mapTo(window, QPoint(0, 0));
            const QString what
                = title + u'.' + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
            auto check = [&](const QString& part, const QRect& area, double bar) {
                Check(what + part, Read(picture, area.translated(at)), bar);
            };
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (!label->text().isEmpty())
                    check(QStringLiteral(" \"%1\"").arg(label->text().left(20)), label->contentsRect(),
                        Bar(label->font()));
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                check(QStringLiteral(" \"%1\"").arg(box->text()),
                    box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box), Bar(box->font()));
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.currentText = combo->currentText();
                check(QStringLiteral(" \"%1\"").arg(combo->currentText()),
                    combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo),
                    Bar(combo->font()));
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                check(QStringLiteral(" \"%1\"").arg(button->text()), ButtonText(button), Bar(button->font()));
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (!edit->text().isEmpty())
                    check(QStringLiteral(" \"%1\"").arg(edit->text().right(20)), edit->rect().adjusted(3, 3, -3, -3),
                        Bar(edit->font()));
            } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->isTabVisible(i))
                        check(QStringLiteral(" tab \"%1\"").arg(tabs->tabText(i)),
                            tabs->tabRect(i).adjusted(4, 3, -4, -3), Bar(tabs->font()));
                }
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.subControls = QStyle::SC_GroupBoxLabel;
                check(QStringLiteral(" \"%1\"").arg(group->title()),
                    group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group),
                    Bar(group->font()));
            } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
                Header(header, picture, what, header->viewport()->mapTo(window, QPoint(0, 0)));
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                Cells(view, picture, what, view->viewport()->mapTo(window, QPoint(0, 0)));
            } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
                for (QAction* action : bar->actions())
                    check(u' ' + action->text(), bar->actionGeometry(action), Bar(bar->font()));
            } else if (auto* cell = qobject_cast<ProgressCell*>(w)) {
                // The word over the number is half the number's size: small text.
                if (!cell->Text().isEmpty())
                    check(QStringLiteral(" \"%1\"").arg(cell->Text()), cell->rect(), kTextContrast);
            } else if (auto* grid = qobject_cast<FactGrid*>(w)) {
                Grid(grid, Picture(grid), what);
                SameSide(what + QStringLiteral(" empty cell"), Read(Picture(grid), EmptyCell(grid)).ground, window);
            } else if (auto* chart = qobject_cast<QChartView*>(w)) {
                Chart(chart, window, what);
            } else if (auto* other = qobject_cast<QAbstractButton*>(w); other != nullptr && !other->text().isEmpty()) {
                *m_failures << QStringLiteral("%1: %2: a %3 this test cannot read yet")
                                   .arg(m_palette, what, QLatin1String(w->metaObject()->className()));
            }
        }
    }

    // A menu's items, as it pops up.
    void Menu(QMenu* menu, const QPoint& where)
    {
        menu->popup(where);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage picture = Picture(menu);
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            Check(menu->objectName() + u' ' + action->text(), Read(picture, menu->actionGeometry(action)),
                Bar(menu->font()));
        }
        menu->hide();
    }

private:
    // Where a push button's caption is painted: the room a caption has inside its margin (where a
    // focus mark may lie around it), right of its icon when it has one.
    static QRect ButtonText(QPushButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (button->icon().isNull())
            return CaptionRoom(button, option);
        const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&'));
        const int icon = button->iconSize().width() + 4;
        const int left = contents.left() + (contents.width() - icon - text) / 2 + icon;
        return { left - 1, contents.top(), text + 2, contents.height() };
    }

    void Header(QHeaderView* header, const QImage& picture, const QString& what, const QPoint& at)
    {
        for (int i = 0; i < header->count(); ++i) {
            const QString text = header->model()->headerData(i, header->orientation()).toString();
            if (header->isSectionHidden(i) || text.isEmpty())
                continue;
            const QRect area = header->orientation() == Qt::Horizontal
                ? QRect(header->sectionViewportPosition(i), 0, header->sectionSize(i), header->height())
                : QRect(0, header->sectionViewportPosition(i), header->width(), header->sectionSize(i));
            Check(what + QStringLiteral(" header \"%1\"").arg(text),
                Read(picture, area.adjusted(2, 2, -2, -2).translated(at)), Bar(header->font()));
        }
    }

    // Every cell that shows, the coloured and the selected rows among them.
    void Cells(QAbstractItemView* view, const QImage& picture, const QString& what, const QPoint& at)
    {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data().toString();
                const QRect area = view->visualRect(index).intersected(view->viewport()->rect());
                if (text.isEmpty() || area.isEmpty())
                    continue;
                Check(what + QStringLiteral(" row %1 \"%2\"").arg(row).arg(text.left(20)),
                    Read(picture, area.adjusted(1, 1, -1, -1).translated(at)), Bar(view->font()));
            }
        }
    }

    // The title, the numbers along the sides and every mark, in the grid's small font.
    void Grid(FactGrid* grid, const QImage& picture, const QString& what)
    {
        const double bar = Bar(grid->font());
        Check(what + QStringLiteral(" title"), Read(picture, QRect(0, 0, grid->width(), grid->CellRect(-1, 0).top())),
            bar);
        for (int n = -1; n < TestHooks::Extent(*grid); ++n) {
            Check(what + QStringLiteral(" number %1 across").arg(n), Read(picture, grid->CellRect(-1, n)), bar);
            Check(what + QStringLiteral(" number %1 down").arg(n), Read(picture, grid->CellRect(n, -1)), bar);
        }
        for (int left = 0; left < TestHooks::Extent(*grid); ++left)
            for (int right = 0; right < TestHooks::Extent(*grid); ++right)
                if (!TestHooks::Mark(*grid, left, right).isEmpty())
                    Check(what
                            + QStringLiteral(" %1 at %2,%3")
                                  .arg(TestHooks::Mark(*grid, left, right))
                                  .arg(left)
                                  .arg(right),
                        Read(picture, grid->CellRect(left, right).adjusted(2, 2, -2, -2)), bar);
        Cells(grid, picture, what);
    }

    // Every cell asked stands 3:1 apart at its edge (its colour, or the ring around it) from what is
    // around it: the cells not asked, the lines between the cells, which every neighbour lies beyond,
    // and the window.
    void Cells(FactGrid* grid, const QImage& picture, const QString& what)
    {
        const int scale = qRound(picture.devicePixelRatio());
        const auto at
            = [&](int x, int y) { return QColor(picture.pixel(x * scale + scale / 2, y * scale + scale / 2)); };
        const QRect empty = EmptyCell(grid);
        const QColor window = grid->palette().color(QPalette::Window);
        for (int left = 0; left < TestHooks::Extent(*grid); ++left)
            for (int right = 0; right < TestHooks::Extent(*grid); ++right) {
                if (TestHooks::Mark(*grid, left, right).isEmpty())
                    continue;
                const QRect cell = grid->CellRect(left, right);
                const QColor edge = at(cell.left() + 2, cell.center().y());
                const QString where = what + QStringLiteral(" cell %1,%2 against ").arg(left).arg(right);
                std::vector<std::pair<QString, QColor>> around
                    = { { "its line", at(cell.left(), cell.center().y()) }, { "the window", window } };
                if (!empty.isNull())
                    around.emplace_back("a cell not asked", at(empty.center().x(), empty.center().y()));
                for (const auto& [name, colour] : around)
                    Check(where + name, ContrastRatio(edge, colour), kGraphicsContrast,
                        Name(edge) + QStringLiteral(" by ") + Name(colour));
            }
    }

    static QRect EmptyCell(FactGrid* grid)
    {
        for (int left = 0; left < TestHooks::Extent(*grid); ++left)
            for (int right = 0; right < TestHooks::Extent(*grid); ++right)
                if (TestHooks::Mark(*grid, left, right).isEmpty())
                    return grid->CellRect(left, right).adjusted(2, 2, -2, -2);
        return {};
    }

    // The chart's labels from its pixels; its lines, in the exact colours of their pens, against the
    // pixels around each point; and its background on the same side as the window's.
    void Chart(QChartView* view, QWidget* window, const QString& what)
    {
        const QImage picture = Picture(view->viewport());
        for (QGraphicsItem* item : view->items()) {
            QString text;
            QFont font;
            if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item)) {
                text = t->toPlainText();
                font = t->font();
            } else if (auto* s = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) {
                text = s->text();
                font = s->font();
            }
            if (text.isEmpty() || !item->isVisible())
                continue;
            const QRect area = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
            Check(what + QStringLiteral(" \"%1\"").arg(text), Read(picture, area), Bar(font));
        }
        for (QAbstractSeries* s : view->chart()->series()) {
            auto* series = qobject_cast<QLineSeries*>(s);
            for (const QPointF& p : series->points()) {
                const QPoint centre = view->mapFromScene(view->chart()->mapToPosition(p, series));
                const QColor ground = Read(picture, QRect(centre - QPoint(12, 12), QSize(25, 25))).ground;
                Check(what + QStringLiteral(" line \"%1\"").arg(series->name()), ContrastRatio(series->color(), ground),
                    kGraphicsContrast, Name(series->color()) + QStringLiteral(" on ") + Name(ground));
            }
        }
        SameSide(what + QStringLiteral(" background"), Read(picture, view->viewport()->rect()).ground, window);
    }

    // A panel that is light on a dark window (or dark on a light one) glares, and says the program
    // does not follow the desktop.
    void SameSide(const QString& what, const QColor& panel, QWidget* window)
    {
        const QColor ground = window->palette().color(QPalette::Window);
        if (IsDark(panel) != IsDark(ground))
            *m_failures
                << QStringLiteral("%1: %2 %3 on a window of %4").arg(m_palette, what, Name(panel), Name(ground));
    }

    QString m_palette;
    QStringList* m_failures;
    QStringList m_read;
};

} // namespace

class tst_contrast : public QObject, WindowsFixture {
    Q_OBJECT

private:
    QPalette m_light;
    QStringList m_failures;

    // The windows made afresh in the palette of the test's row.
    Survey Start()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? AdwaitaDark() : m_light);
        MakeWindows();
        m_failures.clear();
        return Survey(QString::fromUtf8(QTest::currentDataTag()), &m_failures);
    }
    void Palettes()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void Answer(int key)
    {
        m_platform->monotonicMs += 1500;
        QTest::mouseClick(Mainform->Key(key), Qt::LeftButton);
    }
    // No text below its bar, and among the texts read at least those named.
    void Verdict(const Survey& survey, const QStringList& named)
    {
        for (const QString& failure : std::as_const(m_failures))
            qWarning().noquote() << failure;
        QVERIFY2(
            m_failures.isEmpty(), qPrintable(QStringLiteral("%1 below the bar (listed above)").arg(m_failures.size())));
        for (const QString& what : named)
            QVERIFY2(survey.Saw(what), qPrintable(QStringLiteral("%1 was not read").arg(what)));
    }

private slots:
    void initTestCase()
    {
        UseJapaneseTexts(*qApp);
        TestHooks::LookForRunChartIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
        m_light = QApplication::palette();
        // The two palettes the test reads in: the light one with black text, the dark one with light text.
        QVERIFY(!IsDark(m_light.color(QPalette::Window)) && IsDark(AdwaitaDark().color(QPalette::Window)));
    }
    void cleanupTestCase() { TestHooks::LookForRunChartIn({}); }
    void cleanup()
    {
        if (m_dir)
            RemoveWindows();
        QApplication::setPalette(m_light);
    }

    // The main window before, during and after a run, with the colour-change option on: the
    // judgement in black and in red; the menus; the results window with a row selected.
    void mainWindowAndResults_data() { Palettes(); }
    void mainWindowAndResults()
    {
        Survey survey = Start();
        WriteFile("pikuno.ini", "[Setting]\r\ncolor=1\r\n");
        WriteFile("足し算.csv", "1,+,1\r\n1,+,2\r\n1,+,3\r\n");
        Open();
        survey.Window(Mainform);
        for (QMenu* menu : { Mainform->File1, Mainform->S1, Mainform->D1, Mainform->Help1 })
            survey.Menu(menu, Mainform->mapToGlobal(QPoint(20, 20)));
        QTest::mouseClick(Mainform->Button11, Qt::LeftButton);
        Answer(2);
        QCOMPARE(Mainform->GetJudgementColour(), clBlack);
        survey.Window(Mainform);
        Answer(5); // wrong: 1+2 is asked again
        QCOMPARE(Mainform->GetJudgementColour(), clRed);
        survey.Window(Mainform);
        Answer(3);
        Answer(4);
        QTRY_VERIFY(KekkaForm->isVisible());
        survey.Window(Mainform);
        // A selected row, under the frame the style lays over the cell that has the keyboard's focus.
        KekkaForm->ListView1->setCurrentItem(KekkaForm->ListView1->topLevelItem(1));
        KekkaForm->ListView1->setFocus(Qt::TabFocusReason);
        survey.Window(KekkaForm);
        Verdict(survey,
            { "Mainform.Label1", "Mainform.Label2 \"1+2=\"", "Mainform.Label4 \"あたり\"", "Mainform.Label4 \"はずれ\"",
                "Mainform.Button10", "Mainform.Button12", "Mainform.ProgressCell \"のこり", "Mainform.StatusPanel0",
                "Mainform.StatusPanel1", "Mainform.MainMenu1", "File1", "D1", "KekkaForm.ListView1 row 1",
                "KekkaForm.QHeaderView", "KekkaForm.Button1" });
    }

    void optionsAndAbout_data() { Palettes(); }
    void optionsAndAbout()
    {
        Survey survey = Start();
        Open();
        Mainform->O1->trigger();
        QVERIFY(OpForm->isVisible());
        survey.Window(OpForm);
        Mainform->About1->trigger();
        QVERIFY(AboutBox->isVisible());
        survey.Window(AboutBox);
        Verdict(survey,
            { "OpForm.Label1", "OpForm.Edit1", "OpForm.Button3", "OpForm.CheckBox4", "AboutBox.ProductName",
                "AboutBox.Copyright", "AboutBox.OKButton" });
    }

    // The skipped lines stand out in a colour of their own, and a selected line in the palette's.
    void checkWindow_data() { Palettes(); }
    void checkWindow()
    {
        Survey survey = Start();
        WriteFile("足し算.csv", "1,+,1\r\n1,x,2\r\n\r\n9,+,5\r\n2,+,2\r\n");
        Open();
        Mainform->Check1->trigger();
        QTRY_VERIFY(!TestHooks::Checking(*CheckWindow()));
        QVERIFY(TestHooks::LineStandsOut(*CheckWindow(), 1));
        CheckWindow()->LineList->selectRow(4);
        CheckWindow()->LineList->setFocus(Qt::TabFocusReason);
        survey.Window(CheckWindow());
        Verdict(survey,
            { "CheckForm.FileLabel", "CheckForm.LineList row 1 \"×\"", "CheckForm.LineList row 4",
                "CheckForm.QHeaderView", "CheckForm.SummaryLabel", "CheckForm.ChooseButton" });
    }

    // The runs, selected as the window opens, with a file that cannot be counted; the grids, the
    // chart; then the drill maker it opens.
    void recordsAndDrillMaker_data() { Palettes(); }
    void recordsAndDrillMaker()
    {
        Survey survey = Start();
        WriteFile("kekka20240308100000.csv", ResultsFile({ "3+4 × 2.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }));
        WriteFile("kekka20240309100000.csv", ResultsFile({ "1+1 ○ 1.0", "9-4 × 1.0", "2+6 ○ 9.0", "3+4 ○ 1.0" }));
        WriteFile("kekka20240310100000.csv", ResultsFile({ "5+5 ○ 1.5", "8-3 ○ 2.0", "2+6 ○ 1.0" }));
        WriteFile("kekka20240311100000.csv", "name,score\r\n");
        Open();
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QVERIFY(RecordsWindow()->ChartView->findChild<QChartView*>() != nullptr);
        QVERIFY(RecordsWindow()->RunList->hasFocus());
        survey.Window(RecordsWindow()); // the focus on the unreadable file's row
        QTreeWidget* runs = RecordsWindow()->RunList;
        runs->setCurrentItem(runs->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        survey.Window(RecordsWindow()); // on a selected row
        QTest::mouseClick(RecordsWindow()->MakeButton, Qt::LeftButton);
        QVERIFY(DrillWindow()->isVisible());
        survey.Window(DrillWindow());
        Verdict(survey,
            { "RecordsForm.RunList row 0 \"読めません", "RecordsForm.RunList row 1", "RecordsForm.SummaryLabel",
                "RecordsForm.AdditionGrid title", "RecordsForm.AdditionGrid number 10 down",
                "RecordsForm.AdditionGrid ○", "RecordsForm.AdditionGrid △", "RecordsForm.SubtractionGrid ×",
                "RecordsForm.QChartView \"正答率", "RecordsForm.QChartView line", "RecordsForm.LegendLabel",
                "RecordsForm.ShuffleBox", "DrillForm.AdditionBox", "DrillForm.qt_spinbox_lineedit",
                "DrillForm.CountLabel", "DrillForm.SaveButton" });
    }

    // The class: a row for each pupil, all of them chosen, the period's days to choose from; the
    // class grid with a cell in each share's colour and one where nobody missed.
    void classView_data() { Palettes(); }
    void classView()
    {
        Survey survey = Start();
        const std::string folder = m_dir->Path() + "class/";
        std::filesystem::create_directories(folder);
        WriteClassList(folder, { "あおい", "いつき", "うみ", "えいた", "おと" });
        const std::pair<const char*, QStringList> runs[] = {
            { "あおい", { "1+1 × 1.0", "2+2 × 1.0", "3+3 × 1.0", "4+4 ○ 1.0" } },
            { "いつき", { "1+1 ○ 1.0", "2+2 × 1.0", "3+3 × 1.0", "4+4 ○ 1.0" } },
            { "うみ", { "1+1 ○ 1.0", "2+2 ○ 1.0", "3+3 × 1.0", "4+4 ○ 1.0", "9-4 × 1.0" } },
            { "えいた", { "1+1 ○ 1.0", "2+2 ○ 1.0", "3+3 ○ 1.0", "4+4 ○ 1.0" } },
            { "かい", { "5+5 ○ 1.0" } }, // not in the list
        };
        for (const auto& [pupil, rows] : runs) {
            std::filesystem::create_directories(PupilFolder(folder, pupil));
            WriteBytes(PupilFolder(folder, pupil) + "kekka20240308100000.csv", ResultsFile(rows));
        }
        WriteFile("pikuno.ini", ClassSettings(folder));
        Open();
        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        RecordsWindow()->PeriodBox->setCurrentIndex(TRecordsForm::ChosenDays);
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        QCOMPARE(RecordsWindow()->PupilList->topLevelItemCount(), 6);
        const FactGrid* add = RecordsWindow()->AdditionGrid;
        QCOMPARE(TestHooks::Mark(*add, 1, 1) + TestHooks::Mark(*add, 2, 2) + TestHooks::Mark(*add, 3, 3)
                + TestHooks::Mark(*add, 4, 4),
            QString("123○"));
        QCOMPARE(QSet<QRgb>({ TestHooks::Colour(*add, 1, 1).rgb(), TestHooks::Colour(*add, 2, 2).rgb(),
                                TestHooks::Colour(*add, 3, 3).rgb() })
                     .size(),
            3);
        survey.Window(RecordsWindow());
        // A pupil not chosen, beside the chosen.
        RecordsWindow()->PupilList->topLevelItem(1)->setSelected(false);
        survey.Window(RecordsWindow());
        Verdict(survey,
            { "RecordsForm.PeriodLabel", "RecordsForm.PeriodBox \"日付で選ぶ\"", "RecordsForm.ToLabel",
                "RecordsForm.qt_spinbox_lineedit", "RecordsForm.PupilList row 0", "RecordsForm.PupilList row 5",
                "RecordsForm.QHeaderView", "RecordsForm.AdditionGrid 1 at 1,1", "RecordsForm.AdditionGrid 2 at 2,2",
                "RecordsForm.AdditionGrid 3 at 3,3", "RecordsForm.AdditionGrid ○ at 4,4",
                "RecordsForm.SubtractionGrid 1 at 9,4", "RecordsForm.SummaryLabel", "RecordsForm.LegendLabel" });
    }

    // The pupils' own practice: the main window's check and its state, chosen; the class settings'
    // box; without a class the practice's window; the records window's fluency matrices of the
    // class and of one pupil, and the score column.
    void practice_data() { Palettes(); }
    void practice()
    {
        Survey survey = Start();
        const std::string folder = m_dir->Path() + "class/";
        std::filesystem::create_directories(folder);
        WriteClassList(folder, { "あおい", "いつき", "うみ" });
        PracticeSetup setup;
        setup.facts = { { '+', 1, 1 }, { '+', 2, 2 }, { '+', 3, 4 }, { '-', 9, 4 } };
        WriteClassPractice(folder, setup);
        const std::pair<const char*, QStringList> runs[] = {
            { "あおい", { "1+1 ○ 1.0", "2+2 ○ 1.0" } },
            { "いつき", { "1+1 ○ 1.0", "3+4 × 1.0" } },
        };
        for (const auto& [pupil, rows] : runs) {
            std::filesystem::create_directories(PupilFolder(folder, pupil));
            WriteBytes(PupilFolder(folder, pupil) + "kekka20240307100000.csv", ResultsFile(rows));
            WriteBytes(PupilFolder(folder, pupil) + "kekka20240308100000.csv", ResultsFile(rows));
        }
        WriteFile("pikuno.ini", ClassSettings(folder));
        Open();
        QTRY_VERIFY(NamePickerWindow()->isVisible());
        QTest::mouseClick(TestHooks::NameButtons(*NamePickerWindow())[0], Qt::LeftButton);
        QTRY_VERIFY(Mainform->PracticeCheck->isVisible());
        Mainform->PracticeCheck->setChecked(true);
        QTRY_VERIFY(Mainform->StatusPanel3->text().endsWith(QStringLiteral("もん")));
        survey.Window(Mainform);
        Mainform->Class1->trigger();
        survey.Window(ClassWindow());
        ClassWindow()->close();

        Mainform->Records1->trigger();
        QTRY_VERIFY(!TestHooks::Reading(*RecordsWindow()));
        RecordsWindow()->ViewTabs->setCurrentIndex(TRecordsForm::FluencyTab);
        const FactGrid* matrix = RecordsWindow()->Fluency->AdditionMatrix;
        QTRY_COMPARE(matrix->size(), matrix->sizeHint()); // laid out for the page shown
        survey.Window(RecordsWindow()); // the class: how many know each fact
        RecordsWindow()->PupilList->clearSelection();
        RecordsWindow()->PupilList->topLevelItem(1)->setSelected(true);
        QTRY_COMPARE(matrix->size(), matrix->sizeHint()); // laid out again for the history shown
        survey.Window(RecordsWindow()); // one pupil: known, learning, not yet
        RecordsWindow()->close();

        user.classFolder.clear();
        Mainform->O1->trigger();
        QTest::mouseClick(OpForm->PracticeButton, Qt::LeftButton);
        survey.Window(PracticeWindow());
        Verdict(survey,
            { "Mainform.PracticeCheck", "Mainform.StatusPanel3", "ClassForm.PracticeBox \"子どもごとの練習\"",
                "ClassForm.UseBox", "ClassForm.FactsEdit", "ClassForm.FactsButton", "ClassForm.FluencyBox",
                "ClassForm.qt_spinbox_lineedit", "ClassForm.PracticeNote", "RecordsForm.PupilList row 0 \"50（+50）",
                "RecordsForm.qt_tabwidget_tabbar tab \"覚えた問題", "RecordsForm.AdditionMatrix 2 at 1,1",
                "RecordsForm.AdditionMatrix 1 at 2,2", "RecordsForm.AdditionMatrix 0 at 3,4",
                "RecordsForm.AdditionMatrix ◎", "RecordsForm.AdditionMatrix △", "RecordsForm.AdditionMatrix －",
                "RecordsForm.ScoreLabel", "RecordsForm.KnownLabel", "RecordsForm.WeeksLabel",
                "RecordsForm.MatrixLegend", "PracticeForm.UseBox", "PracticeForm.WhereLabel",
                "PracticeForm.FactsButton" });
    }

    // A class: the name picker with the focus on a name, the pupil's name in the status bar, and the
    // class settings with a name refused as it is typed.
    void nameClassAndPicker_data() { Palettes(); }
    void nameClassAndPicker()
    {
        Survey survey = Start();
        const std::string folder = m_dir->File("1-2");
        std::filesystem::create_directory(folder);
        WriteClassList(folder, { "たろう", "はなこ", "ながいなまえのこども" });
        WriteFile("pikuno.ini", ClassSettings(folder));
        Open();
        QTRY_VERIFY(NamePickerWindow()->isVisible());
        TNamePicker* picker = NamePickerWindow();
        QTRY_VERIFY(TestHooks::NameButtons(*picker)[0]->hasFocus());
        survey.Window(picker);
        QTest::mouseClick(TestHooks::NameButtons(*picker)[1], Qt::LeftButton);
        survey.Window(Mainform);
        Mainform->Class1->trigger();
        TClassForm* form = ClassWindow();
        QTRY_VERIFY(!form->Reading());
        form->NameList->setCurrentRow(1);
        form->NameEdit->setText(QStringLiteral("a/b"));
        survey.Window(form);
        Verdict(survey,
            { "NamePicker.Heading", "NamePicker.Name1", "NamePicker.Name3", "Mainform.StatusPanel2",
                "ClassForm.FolderEdit", "ClassForm.ListState", "ClassForm.NameList row 1", "ClassForm.NameProblem",
                "ClassForm.RenameButton" });
    }
};

QTEST_MAIN(tst_contrast)
#include "tst_contrast.moc"
