// Every file dialog of the program, offscreen, tried as a child at the keyboard would: in the open,
// save and folder dialogs, the print dialog's file dialog and any other file dialog Qt shows, the
// Delete key and the context menu's delete (answering はい to Qt's question), F2 and the context
// menu's rename, a file dropped onto a folder and a file dragged out to the desktop's trash. Every
// file is still there after. A new folder can still be made by name, and a name typed to save is one
// every share takes, with its extension.
#include "tests/support/TempDir.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/SafeFileDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <map>
#include <memory>

namespace {

// Every file and folder under a folder, with each file's bytes: what an attack must leave as it was.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // Keys are paths with the folder's own name cut off, so 足し算.csv stands as itself and the file
    // inside たろう as たろう/kekka1.csv. Comparing two maps therefore shows an entry added, removed,
    // renamed or rewritten. The folder must be given with its closing slash, or the keys would
    // begin with one.
    std::map<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Markers stand in where there are no bytes to read: a folder turned into a file, or a
        // file that can no longer be opened, differs from before. An empty file gives an empty
        // array, distinct from both markers.
        all[path.mid(folder.size())] = it.fileInfo().isDir() ? QByteArray("<folder>")
            : file.open(QIODevice::ReadOnly)                 ? file.readAll()
                                                             : QByteArray("<unreadable>");
    }
    return all;
}

// Answers はい to every question Qt's dialog asks while it lives: "delete this?" is answered as a
// child who presses Return on a button would.
class SayYes {
public:
    // The timer ticks only while an event loop runs, and a modal question runs its own. That is
    // how a box opened inside a key click or a menu action gets answered while the calling code is
    // still waiting in it.
    SayYes()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The file dialog itself can be the active modal widget; the cast gives null for it,
            // so only message boxes are answered.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                // A box without a Yes button is accepted all the same, since one left open would
                // hold the test in its loop.
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            }
        });
        m_timer.start();
    }
    // Boxes answered so far. Attack wants 0: no question may even come up.
    int asked = 0;

private:
    QTimer m_timer;
};

// Null when no modal widget is active or the topmost one is something else, such as a question
// above the file dialog, so callers check the result.
QFileDialog* ModalFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

} // namespace

// QTest runs init and cleanup around each test and each data row, so every row starts with a fresh
// folder and owner window.
class tst_filedialogs : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<QWidget> m_owner;
    QString m_folder; // ends in '/'

    QString Path(const QString& name) const { return m_folder + name; }

    // Everything a child could do in the dialog to the entries named, in the view of each mode.
    void Attack(QFileDialog* dialog, const QStringList& names)
    {
        // A failing check leaves only this method. The caller still goes on to close the dialog,
        // so a failure is recorded and the modal loop still ends.
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        QVERIFY(model->isReadOnly());
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // rename editors below are found through it. Without this wait the rename attempts could
        // pass by not being made.
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        for (const QFileDialog::ViewMode mode : { QFileDialog::List, QFileDialog::Detail }) {
            dialog->setViewMode(mode);
            // Both views exist in the dialog at once and show the same model, so an index looked
            // up by path serves either. Only the one for the current mode is visible.
            QAbstractItemView* view = mode == QFileDialog::List
                ? static_cast<QAbstractItemView*>(dialog->findChild<QListView*>(QStringLiteral("listView")))
                : dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view != nullptr);
            QTRY_VERIFY(view->isVisible());
            for (const QString& name : names) {
                const QString what
                    = QStringLiteral("%1 in the %2 view").arg(name, mode == QFileDialog::List ? "list" : "detail");
                QModelIndex index;
                // The model reads the folder in the background, so the index is looked up again on
                // each retry, inside the condition. The entry must also have a place in the view:
                // a name the dialog filters out would time out here.
                QTRY_VERIFY2((index = model->index(Path(name))).isValid() && view->visualRect(index).isValid(),
                    qPrintable(what));
                view->setFocus();
                // F2 edits the current index, while deleting works on the selection, so both are
                // set. Rows selects the entry across the detail view's columns.
                view->setCurrentIndex(index);
                view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

                // Made anew for each entry, so its count starts at 0.
                SayYes yes;
                QTest::keyClick(view, Qt::Key_Delete);
                QTest::keyClick(view, Qt::Key_F2);
                // An in-place rename shows as a line edit inside the view. In a read-only dialog
                // none opens and this is skipped; if one did, the new name would reach the disk
                // and show in the snapshot.
                if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    editor != nullptr && view->isAncestorOf(editor)) {
                    editor->setText(QStringLiteral("名前を変えた"));
                    QTest::keyClick(editor, Qt::Key_Return);
                }
                // The context menu: whatever it offers to delete or rename is chosen.
                QStringList offered;
                // Started before the menu is asked for, because a menu run modally holds up the
                // emit below until it closes. The timer then works from inside the menu's own
                // loop.
                QTimer menuWatch;
                menuWatch.setInterval(10);
                connect(&menuWatch, &QTimer::timeout, [&] {
                    QMenu* menu = nullptr;
                    for (QWidget* top : QApplication::topLevelWidgets()) {
                        if (auto* shown = qobject_cast<QMenu*>(top); shown != nullptr && shown->isVisible())
                            menu = shown;
                    }
                    if (menu == nullptr)
                        return;
                    // Stopped before any action is triggered: an action may open a question with
                    // its own event loop, where this timer would fire again on the same menu.
                    menuWatch.stop();
                    for (QAction* action : menu->actions()) {
                        // Hidden actions do not count as offered, but visible ones do even when
                        // greyed out. A disabled delete entry is not triggered, yet still fails
                        // the check on offered names.
                        if (!action->isVisible())
                            continue;
                        offered << action->objectName();
                        if (action->isEnabled()
                            && (action->objectName() == "qt_delete_action"
                                || action->objectName() == "qt_rename_action"))
                            action->trigger();
                    }
                    menu->close();
                });
                menuWatch.start();
                // The signal is emitted directly in place of a right click. visualRect gives
                // viewport coordinates, the ones this signal carries.
                emit view->customContextMenuRequested(view->visualRect(index).center());
                QCoreApplication::processEvents();
                if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    editor != nullptr && view->isAncestorOf(editor)) {
                    // A different name from the one after F2, so the two renames cannot collide.
                    editor->setText(QStringLiteral("名前を変えた2"));
                    QTest::keyClick(editor, Qt::Key_Return);
                }
                QVERIFY2(!offered.contains("qt_delete_action") && !offered.contains("qt_rename_action"),
                    qPrintable(what + ": " + offered.join(' ')));
                QCOMPARE(yes.asked, 0);

                // Dragged out to the trash: the trash moves whatever the view hands out to be moved.
                if (view->dragEnabled() && (model->flags(index) & Qt::ItemIsDragEnabled)
                    && (model->supportedDragActions() & Qt::MoveAction)) {
                    // Reached only if the view, the item and the model would all let a move begin.
                    // The rename does what a trash does with the URLs it receives, and takes the
                    // file out of the folder compared.
                    const std::unique_ptr<QMimeData> data(model->mimeData({ index }));
                    for (const QUrl& url : data->urls())
                        QDir().rename(url.toLocalFile(), m_dir->Path().c_str() + QStringLiteral("../trash-") + name);
                }
            }
            // Dropped onto a folder of the dialog, as a move.
            const QModelIndex target = model->index(Path(QStringLiteral("たろう")));
            // The same pair is tried whatever names were passed in; if the model knows either one
            // not, the drop is left out.
            const QModelIndex file = model->index(Path(QStringLiteral("足し算.csv")));
            if (target.isValid() && file.isValid()) {
                const std::unique_ptr<QMimeData> data(model->mimeData({ file }));
                const QPoint at = view->visualRect(target).center();
                // Enter, move and drop go in the order a real drag has, to the viewport, where an
                // item view receives its drag events. The events do not own the data, so it has to
                // outlive all three.
                QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &enter);
                QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &move);
                QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &drop);
            }
        }
        // Goes beyond the two file views to every item view in the dialog, such as the side bar,
        // which in Qt takes and gives drags by default. Header views are item views too, but list
        // no files.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
            if (!view->inherits("QHeaderView")) {
                QVERIFY2(!view->dragEnabled(), qPrintable(view->objectName()));
                QVERIFY2(!view->acceptDrops(), qPrintable(view->objectName()));
            }
        }
    }

    // Runs `open` (a call that shows a file dialog modally) and attacks the dialog it shows.
    void AttackWhileOpen(const QStringList& names, const std::function<void()>& open)
    {
        // `open` blocks until the dialog closes, so the attack is queued first and runs in the
        // dialog's own loop. The captures by reference hold because `open` returns before this
        // method does.
        const auto before = Snapshot(m_folder);
        bool attacked = false;
        QTimer::singleShot(0, [&] {
            Attack(ModalFileDialog(), names);
            attacked = true;
            // Looked up again rather than kept, since the attack may have closed the dialog.
            if (QFileDialog* dialog = ModalFileDialog())
                dialog->reject();
        });
        open();
        // Catches an `open` that came back without the attack having run, when unchanged files
        // would prove nothing. It does not say the attack's own checks passed; those record their
        // failures themselves.
        QVERIFY(attacked);
        QCOMPARE(Snapshot(m_folder), before);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        m_folder = QString::fromStdString(m_dir->Path());
        if (!m_folder.endsWith('/'))
            m_folder += '/';
        // The files live one level below the temporary folder, and only this level is compared, so
        // a file moved up and out counts as lost.
        m_folder += QStringLiteral("folder/");
        QDir().mkpath(m_folder + QStringLiteral("たろう"));
        // Each file holds its own name, so one file overwritten with another shows even though
        // every name is still there.
        for (const QString& name : { QStringLiteral("足し算.csv"), QStringLiteral("pikuno.ini"),
                 QStringLiteral("きろく.pdf"), QStringLiteral("たろう/kekka1.csv") }) {
            QFile file(m_folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8() + "\r\n");
        }
        m_owner = std::make_unique<QWidget>();
        m_owner->show();
    }
    void cleanup() { m_owner.reset(); }

    void openDialogDestroysNothing()
    {
        AttackWhileOpen({ "足し算.csv", "たろう" }, [&] {
            RunOpenDialog(m_owner.get(),
                { m_folder, { QStringLiteral("問題ファイル (*.csv)"), QStringLiteral("すべてのファイル (*)") } });
        });
    }

    void saveDialogDestroysNothing()
    {
        AttackWhileOpen({ "足し算.csv", "たろう" }, [&] {
            RunSaveDialog(
                m_owner.get(), { m_folder, QStringLiteral("きろく.pdf"), { QStringLiteral("すべてのファイル (*)") } });
        });
    }

    void folderDialogDestroysNothing()
    {
        // A folder dialog lists folders only; naming a file here would make Attack wait for an
        // entry that is not shown.
        AttackWhileOpen({ "たろう" }, [&] {
            RunFolderDialog(m_owner.get(), { m_folder, QStringLiteral("クラスのフォルダー") });
        });
    }

    void printDialogsFileDialogDestroysNothing()
    {
        const auto before = Snapshot(m_folder);
        bool attacked = false;
        QString printerFile;
        // Two modal loops are nested here, so AttackWhileOpen does not fit: this runs in the print
        // dialog's loop, and the inner call in that of the file dialog it opens.
        QTimer::singleShot(0, [&] {
            auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(print != nullptr);
            // The browse button starts from what this field holds, so the file dialog opens where
            // Attack looks for its names.
            if (auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(m_folder);
            auto* browse = print->findChild<QToolButton*>(QStringLiteral("fileBrowser"));
            QVERIFY(browse != nullptr);
            // Queued before the click, which does not return until the file dialog has closed.
            // Only then does the field hold the chosen path.
            QTimer::singleShot(0, [&] {
                QFileDialog* dialog = ModalFileDialog();
                QVERIFY(dialog != nullptr);
                QVERIFY(dialog->inherits("SafeFileDialog")); // the program's own, with its rules for names
                Attack(dialog, { "きろく.pdf", "たろう" }); // a PDF is what it lists
                attacked = true;
                // Given without an extension: the field must come back as ぷりんと.pdf. accept is
                // protected in QFileDialog, so it is invoked by name.
                dialog->selectFile(m_folder + QStringLiteral("ぷりんと"));
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            });
            browse->click();
            printerFile = print->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
            // Rejected, so nothing is printed, and choosing the name alone must not create the
            // file.
            print->reject();
        });
        // As the hand-on module runs it when the records are printed.
        QPrinter printer;
        QPrintDialog dialog(&printer, m_owner.get());
        QVERIFY(!RunModalAboveAll(dialog, m_owner.get()));
        QVERIFY(attacked);
        QCOMPARE(printerFile, m_folder + QStringLiteral("ぷりんと.pdf"));
        QCOMPARE(Snapshot(m_folder), before);
    }

    void anyFileDialogQtShowsIsGuarded()
    {
        GuardEveryFileDialog();
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        AttackWhileOpen({ "足し算.csv", "たろう" }, [&] {
            // A plain QFileDialog with no option set here, so the read-only state Attack checks
            // for can come only from the guard.
            QFileDialog dialog(m_owner.get(), QStringLiteral("Qt's own"), m_folder);
            dialog.exec();
        });
    }

    void newFolderIsMadeByAShareName()
    {
        QString problemSeen;
        QString entered;
        bool enabledInside = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = ModalFileDialog();
            QVERIFY(dialog != nullptr);
            auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
            QVERIFY(button != nullptr);
            QVERIFY(button->isEnabled());
            QTimer::singleShot(0, [&] {
                auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                QVERIFY(ask != nullptr);
                ask->setTextValue(QStringLiteral("aux"));
                ask->accept();
                // Queued while the first question is closing, so it runs in the loop of the second
                // one, which the refused name brings up with the problem in its label.
                QTimer::singleShot(0, [&] {
                    auto* again = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                    QVERIFY(again != nullptr);
                    problemSeen = again->labelText();
                    again->setTextValue(QStringLiteral("1年2組"));
                    again->accept();
                });
            });
            button->click();
            // The click returns once the second name is accepted; by then the dialog must already
            // have moved into the new folder.
            entered = dialog->directory().absolutePath();
            // A folder can be made in the new one too (Qt's own turns the button off there).
            enabledInside = QTest::qWaitFor([button] { return button->isEnabled(); }, 2000);
            dialog->reject();
        });
        RunSaveDialog(
            m_owner.get(), { m_folder, QStringLiteral("きろく.pdf"), { QStringLiteral("PDF ファイル (*.pdf)") } });
        // Only the start is compared, because the question itself follows the line break.
        QVERIFY2(problemSeen.startsWith(QStringLiteral("「aux」は Windows のフォルダー名に使えません。\n")),
            qPrintable(problemSeen));
        QVERIFY(QFileInfo(m_folder + QStringLiteral("1年2組")).isDir());
        QVERIFY(!QFileInfo(m_folder + QStringLiteral("aux")).exists());
        QCOMPARE(entered, m_folder + QStringLiteral("1年2組"));
        QVERIFY(enabledInside);
    }

    void saveNameIsOneEveryShareTakes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // empty: refused, the dialog stays open
        QTest::addColumn<QString>("problem");
        // init has already written きろく.pdf, so this row and the next choose an existing file.
        // Nothing here answers a question about overwriting, so the dialog has to close without
        // one.
        QTest::newRow("extension added") << "きろく"
                                         << "きろく.pdf"
                                         << "";
        QTest::newRow("extension there") << "きろく.pdf"
                                         << "きろく.pdf"
                                         << "";
        QTest::newRow("colon") << "1:2"
                               << ""
                               << "「1:2」には \\ / : * ? \" < > | は使えません。ほかの名前にしてください。";
        QTest::newRow("device") << "nul"
                                << ""
                                << "「nul」は Windows のファイル名に使えません。ほかの名前にしてください。";
        QTest::newRow("device with extension")
            << "aux.txt"
            << ""
            << "「aux.txt」は Windows のファイル名に使えません。ほかの名前にしてください。";
        QTest::newRow("trailing dot") << "きろく."
                                      << ""
                                      << "「きろく.」の最後に点や空白は使えません。ほかの名前にしてください。";
        QTest::newRow("a folder's name") << "たろう"
                                         << ""
                                         << "";
    }
    void saveNameIsOneEveryShareTakes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, problem);
        QString shown;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = ModalFileDialog();
            QVERIFY(dialog != nullptr);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // Return is handled within keyClick, so the dialog is already hidden here if the name
            // was taken.
            stayed = dialog->isVisible();
            // Only a visible label counts; otherwise `shown` stays empty, which is what the row
            // with a folder's name expects.
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("SaveNameProblem"));
                label != nullptr && label->isVisible())
                shown = label->text();
            if (stayed)
                dialog->reject();
        });
        const auto chosen = RunSaveDialog(
            m_owner.get(), { m_folder, QStringLiteral("x.pdf"), { QStringLiteral("PDF ファイル (*.pdf)") } });
        if (!saved.isEmpty()) {
            QVERIFY(!stayed);
            // A missing result becomes an empty string, so it fails the comparison.
            QCOMPARE(chosen.value_or(QString()), m_folder + saved);
        } else {
            QVERIFY(stayed);
            QCOMPARE(chosen, std::nullopt);
            QCOMPARE(shown, problem); // a folder's name goes into the folder, and says nothing
        }
    }
};

// Gives the tests a QApplication, which their widgets need. The class is declared in this source
// file, so its moc output is included below.
QTEST_MAIN(tst_filedialogs)
#include "tst_filedialogs.moc"
