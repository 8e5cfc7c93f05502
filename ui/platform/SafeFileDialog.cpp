#include "ui/platform/SafeFileDialog.h"

#include "engine/base/ShareName.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>

namespace {

constexpr const char* kGuarded = "pikunoGuarded";
constexpr const char* kGuardName = "pikunoFileDialogGuard";

// A folder made by name: Qt's own makes "新しいフォルダー" and has it renamed in place, which the
// guarded views no longer allow.
void MakeFolder(QFileDialog* dialog)
{
    const QDir folder = dialog->directory();
    QInputDialog ask(dialog);
    ask.setWindowTitle(QStringLiteral("新しいフォルダー"));
    ask.setOkButtonText(QStringLiteral("作る"));
    ask.setCancelButtonText(QStringLiteral("キャンセル"));
    ask.setTextValue(QStringLiteral("新しいフォルダー"));
    MakeModalAboveAll(&ask);
    QString why;
    for (;;) {
        ask.setLabelText(why + QStringLiteral("%1 に作るフォルダーの名前：").arg(folder.absolutePath()));
        if (ask.exec() != QDialog::Accepted)
            return;
        const QString name = ask.textValue();
        if (const auto problem = ShareNameProblem(ToStd(name), "フォルダー名"))
            why = FromStd(*problem) + QStringLiteral("。\n");
        else if (folder.exists(name))
            why = QStringLiteral("「%1」はもうあります。\n").arg(name);
        else if (!folder.mkdir(name))
            why = QStringLiteral("「%1」を作れません。\n").arg(name);
        else {
            dialog->setDirectory(folder.filePath(name));
            return;
        }
    }
}

// The new-folder button where the folder may be written.
void EnableNewFolder(QFileDialog* dialog)
{
    if (auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton")))
        button->setEnabled(QFileInfo(dialog->directory().absolutePath()).isWritable());
}

// Qt turns the new-folder button off in every folder of a read-only model, whichever way the folder
// was reached; it is turned on again, once Qt is done, where the folder may be written.
class NewFolderStaysOn : public QObject {
public:
    explicit NewFolderStaysOn(QFileDialog* dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            QMetaObject::invokeMethod(
                this, [this] { EnableNewFolder(m_dialog); }, Qt::QueuedConnection);
        return false;
    }

private:
    QFileDialog* m_dialog;
};

class FileDialogGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                GuardFileDialog(dialog);
        }
        return false;
    }
};

// The extensions of a name filter: "PDF (*.pdf)" gives ".pdf"; "すべて (*)" and "*.*" give none.
std::vector<std::string> Extensions(const QString& filter)
{
    static const QRegularExpression kPattern(QStringLiteral("\\*(\\.[^\\s*?()\\[\\]]+)(?=[\\s)]|$)"));
    std::vector<std::string> extensions;
    for (auto match = kPattern.globalMatch(filter); match.hasNext();)
        extensions.push_back(ToStd(match.next().captured(1)));
    return extensions;
}

} // namespace

void GuardEveryFileDialog()
{
    // The print dialog asks for its file through QFileDialog's static functions, which would take
    // the desktop's dialog where a platform theme offers one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (qApp->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* guard = new FileDialogGuard(qApp);
    guard->setObjectName(QLatin1String(kGuardName));
    qApp->installEventFilter(guard);
}

void GuardFileDialog(QFileDialog* dialog)
{
    if (dialog->property(kGuarded).toBool())
        return;
    dialog->setProperty(kGuarded, true);
    // Read only, Qt's own way: no item can be edited (renamed) or dropped on, Qt's delete and rename
    // do nothing and leave its context menu; what follows takes away what a read-only model leaves.
    dialog->setOption(QFileDialog::ReadOnly, true);
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QHeaderView*>(view) != nullptr)
            continue;
        // The side bar too: a place dragged from it to the trash would go with all it holds.
        view->setDragEnabled(false);
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
        view->setAcceptDrops(false);
        view->viewport()->setAcceptDrops(false);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    for (const char* name : { "qt_delete_action", "qt_rename_action" }) {
        if (auto* action = dialog->findChild<QAction*>(QLatin1String(name))) {
            QObject::disconnect(action, nullptr, dialog, nullptr);
            action->setEnabled(false);
            action->setVisible(false);
        }
    }
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QKeySequence::Delete)) {
            QObject::disconnect(shortcut, nullptr, dialog, nullptr);
            shortcut->setEnabled(false);
        }
    }
    if (auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"))) {
        QObject::disconnect(button, nullptr, dialog, nullptr);
        QObject::connect(button, &QToolButton::clicked, dialog, [dialog] { MakeFolder(dialog); });
        button->installEventFilter(new NewFolderStaysOn(dialog));
    }
    if (auto* action = dialog->findChild<QAction*>(QStringLiteral("qt_new_folder_action"))) {
        QObject::disconnect(action, nullptr, dialog, nullptr);
        QObject::connect(action, &QAction::triggered, dialog, [dialog] { MakeFolder(dialog); });
    }
    EnableNewFolder(dialog);
}

SafeFileDialog::SafeFileDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
}

void SafeFileDialog::showEvent(QShowEvent* event)
{
    if (m_problem == nullptr) {
        GuardFileDialog(this);
        // Below the file's name and type, across the dialog.
        m_problem = new QLabel(this);
        m_problem->setObjectName(QStringLiteral("SaveNameProblem"));
        m_problem->setWordWrap(true);
        m_problem->hide();
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_problem, grid->rowCount(), 0, 1, grid->columnCount());
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(edit, &QLineEdit::textEdited, m_problem, &QLabel::hide);
    }
    QFileDialog::showEvent(event);
}

void SafeFileDialog::Say(const QString& problem)
{
    m_problem->setText(problem);
    m_problem->show();
}

void SafeFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (acceptMode() != QFileDialog::AcceptSave || files.isEmpty() || m_problem == nullptr) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo typed(files.constFirst());
    if (typed.isDir()) { // Qt goes into it
        QFileDialog::accept();
        return;
    }
    const SaveName saved = NameToSave(ToStd(typed.fileName()), Extensions(selectedNameFilter()));
    if (saved.problem) {
        Say(FromStd(*saved.problem) + QStringLiteral("。ほかの名前にしてください。"));
        return;
    }
    const QString path = typed.dir().filePath(FromStd(saved.name));
    if (QFileInfo(path).isDir()) {
        Say(QStringLiteral("「%1」はフォルダーです。ほかの名前にしてください。").arg(FromStd(saved.name)));
        return;
    }
    if (path != typed.filePath())
        selectFile(path);
    QFileDialog::accept();
}
