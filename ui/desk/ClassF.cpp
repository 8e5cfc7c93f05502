/*
 * Lets a teacher pick the class folder and edit its name list and practice settings, holding every
 * edit in the widgets until a save. UseFolder empties the window and starts a background read,
 * whose result ShowRead puts into the widgets; m_listReadable stays false until then, which blocks
 * edits to the list. The edits are measured against m_readNames and the quiz state in `user`, and
 * EnableButtons follows a change to refresh the buttons and the state text. SaveButtonClick passes
 * the rows to SetUpClass, then brings m_readNames and `user` up to date, so that the window counts
 * as unchanged again.
 */
#include "ui/desk/ClassF.h"

#include "engine/base/Mounts.h"
#include "engine/base/Platform.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/ClassSetup.h"
#include "engine/records/DeskWords.h"
#include "settings/Settings.h"
#include "ui/desk/PracticeSetupBox.h"
#include "ui/platform/DetachedWork.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Shared by the window and the question about unsaved edits, so that both carry the same title.
const QString kTitle = QStringLiteral("クラスの設定");

// A folder as the quiz state keeps it: ending in '/', empty for none.
QString WithSlash(const QString& folder) { return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/'; }

// The caption is taken as UTF-8 and copied into a QString, so a caller may pass a temporary's
// c_str(), as the close button does. An '&' in it marks the shortcut letter.
QPushButton* PlainButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    // Enter in the name field adds the name; it must not press a button that saves or closes.
    button->setAutoDefault(false);
    return button;
}

std::vector<std::string> NamesToStd(const QStringList& names)
{
    std::vector<std::string> texts;
    for (const QString& name : names)
        texts.push_back(ToStd(name));
    return texts;
}

} // namespace

// Builds the widgets, connects them, lays them out, and ends in the "no class" state. That last
// step already reads the quiz state and the platform's results folder, so both must be ready
// before the window is constructed.
TClassForm::TClassForm()
{
    QWidget* contents = MakeTeacherWindow(this, "ClassForm", 620, 640);
    setWindowTitle(kTitle);

    auto* folderLabel = new QLabel(QStringLiteral("クラスのフォルダー"), this);
    FolderEdit = new QLineEdit(this);
    FolderEdit->setObjectName("FolderEdit");
    FolderEdit->setReadOnly(true); // chosen in the folder dialog, which tells a folder that is not there
    FolderEdit->setPlaceholderText(QStringLiteral("（クラスを使っていません）"));
    ChooseButton = PlainButton("ChooseButton", "フォルダーを選ぶ(&F)...", this);
    NoClassButton = PlainButton("NoClassButton", "クラスを使わない(&N)", this);
    ListState = new QLabel(this);
    ListState->setObjectName("ListState");
    ListState->setWordWrap(true);
    ListState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FolderNote = new QLabel(this);
    FolderNote->setObjectName("FolderNote");
    FolderNote->setWordWrap(true);
    FolderNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FolderNote->hide();
    TakeBothButton = PlainButton("TakeBothButton", "両方の名簿の名前を使う(&B)", this);
    TakeBothButton->hide();

    auto* listLabel = new QLabel(QStringLiteral("名簿(&L)"), this);
    NameList = new QListWidget(this);
    NameList->setObjectName("NameList");
    NameList->setFont(ProgramFont(16));
    listLabel->setBuddy(NameList);
    auto* nameLabel = new QLabel(QStringLiteral("名前(&E)"), this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setFont(ProgramFont(16));
    nameLabel->setBuddy(NameEdit);
    NameProblem = new QLabel(this);
    NameProblem->setObjectName("NameProblem");
    NameProblem->setWordWrap(true);
    AddButton = PlainButton("AddButton", "追加(&A)", this);
    RenameButton = PlainButton("RenameButton", "名前を変える(&R)", this);
    RemoveButton = PlainButton("RemoveButton", "名簿から外す(&D)", this);
    UpButton = PlainButton("UpButton", "上へ(&U)", this);
    DownButton = PlainButton("DownButton", "下へ(&O)", this);
    auto* note = new QLabel(QStringLiteral("名前は、子どもが自分の名前だとわかる書き方で（ひらがなでも）。"
                                           "名簿から外しても、その子の結果のフォルダーは消えません。"),
        this);
    note->setWordWrap(true);
    PracticeBox = new PracticeSetupBox(this);
    connect(PracticeBox, &PracticeSetupBox::changed, this, &TClassForm::EnableButtons);
    SaveButton = PlainButton("SaveButton", "保存(&S)", this);
    PasswordButton = PlainButton("PasswordButton", "先生のパスワード(&P)...", this);
    CloseButton = PlainButton("CloseButton", (std::string(kCloseWord) + "(&C)").c_str(), this);

    connect(ChooseButton, &QPushButton::clicked, this, &TClassForm::ChooseButtonClick);
    connect(NoClassButton, &QPushButton::clicked, this, &TClassForm::NoClassButtonClick);
    connect(TakeBothButton, &QPushButton::clicked, this, &TClassForm::TakeBothButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TClassForm::AddButtonClick);
    connect(NameEdit, &QLineEdit::returnPressed, this, &TClassForm::AddButtonClick);
    connect(RenameButton, &QPushButton::clicked, this, &TClassForm::RenameButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TClassForm::RemoveButtonClick);
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveButtonClick(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveButtonClick(1); });
    connect(SaveButton, &QPushButton::clicked, this, &TClassForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // Signal to signal: the window does nothing about the password itself and leaves it to whoever
    // is connected.
    connect(PasswordButton, &QPushButton::clicked, this, &TClassForm::passwordRequested);
    connect(NameEdit, &QLineEdit::textChanged, this, &TClassForm::ShowNameProblem);
    // Selecting a name copies it into the edit field, fully selected, so that typing replaces it.
    // With no current row the typed text is left alone. ShowNameProblem is called explicitly
    // because setText emits textChanged only when the text differs, while the row left out of the
    // duplicate check has changed in either case.
    connect(NameList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        if (current != nullptr) {
            NameEdit->setText(current->text());
            NameEdit->selectAll();
        }
        ShowNameProblem();
        EnableButtons();
    });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(ChooseButton);
    folderRow->addWidget(NoClassButton);
    auto* move = new QHBoxLayout;
    move->addWidget(UpButton);
    move->addWidget(DownButton);
    auto* change = new QHBoxLayout;
    change->addWidget(AddButton);
    change->addWidget(RenameButton);
    auto* side = new QVBoxLayout;
    side->addWidget(nameLabel);
    side->addWidget(NameEdit);
    side->addWidget(NameProblem);
    side->addLayout(change);
    side->addWidget(RemoveButton);
    side->addLayout(move);
    side->addStretch(1);
    side->addWidget(note);
    auto* lists = new QGridLayout;
    lists->addWidget(listLabel, 0, 0);
    lists->addWidget(NameList, 1, 0);
    lists->addLayout(side, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PasswordButton);
    bottom->addStretch(1);
    bottom->addWidget(SaveButton);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(contents);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addWidget(ListState);
    auto* folderNote = new QHBoxLayout;
    folderNote->addWidget(FolderNote, 1);
    folderNote->addWidget(TakeBothButton, 0, Qt::AlignTop);
    layout->addLayout(folderNote);
    layout->addLayout(lists, 1);
    layout->addWidget(PracticeBox);
    layout->addLayout(bottom);

    // Tab follows this array rather than the order of creation. setTabOrder links one pair at a
    // time, so the pairs have to be made from first to last; a new control that takes the focus
    // needs its place in here.
    QWidget* order[] = { ChooseButton, NoClassButton, TakeBothButton, NameList, NameEdit, AddButton, RenameButton,
        RemoveButton, UpButton, DownButton, PracticeBox->UseBox, PracticeBox->FactsButton, PracticeBox->DefaultButton,
        PracticeBox->CountBox, PracticeBox->FluencyBox, PasswordButton, SaveButton, CloseButton };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    UseFolder({});
}

void TClassForm::ShowAbove(const QWidget* owner)
{
    // A window closed without saving shows what is saved when it opens again.
    if (!isVisible()) {
        // The quiz state keeps the folder with a trailing '/', and the window shows it without:
        // "/school/a/" becomes "/school/a". The length test keeps the root "/" from turning into
        // an empty text, which would mean no class.
        QString folder = FromStd(user.classFolder);
        if (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        UseFolder(folder);
    }
    ShowModeless(this, owner, m_placed, [] { return QPoint(140, 90); });
}

// Everything one background read brings back. `merged` is filled only when there are conflict
// copies, so without them it holds no names.
struct TClassForm::FolderRead {
    ClassList list;
    std::vector<std::string> conflicts;
    ClassList merged;
    std::optional<LosingMount> losing;
    PracticeRead practice;
};

void TClassForm::UseFolder(const QString& folder, bool chosen)
{
    // Set before anything else because ShowPractice, ShowListState and Changed take the folder
    // from this field, not from a parameter.
    FolderEdit->setText(folder);
    NameList->clear();
    m_readNames.clear();
    m_mergedNames.clear();
    m_conflicts.clear();
    m_takenCopies.clear();
    // A request to take both lists belongs to the folder being read when it was made; it must not
    // carry over to another one.
    m_takeBothOnceRead = false;
    m_readError.clear();
    m_skipped = 0;
    m_saved = false;
    m_listReadable = false; // until it is read: saving over a list not read would lose it
    FolderNote->clear();
    delete m_reading; // a folder read before, let go of
    m_reading = nullptr;
    NameEdit->clear();
    if (folder.isEmpty()) {
        // With no folder there is nothing to read, so the practice box gets the default facts at
        // once and m_listReadable stays false: names cannot be added without a class.
        PracticeRead practice; // no class, no practice to set
        practice.setup.facts = DefaultPracticeFacts();
        ShowPractice(practice);
    } else {
        // The folder may be a share that stalls: it is read off the GUI thread.
        auto read = std::make_shared<FolderRead>();
        // The worker gets its own copy of the path and writes only to `read`, touching no widget.
        // Both lambdas share ownership of `read`, so it lives as long as either of them does.
        m_reading = new DetachedWork(
            this,
            [read, path = ToStd(folder)](DetachedWork::Control&) {
                read->list = ReadClassList(path);
                read->conflicts = ClassListConflicts(path);
                if (!read->conflicts.empty())
                    read->merged = MergedClassList(path);
                read->losing = MountThatLosesFiles(path);
                read->practice = ReadClassPractice(path);
            },
            [this, read, chosen](std::exception_ptr) {
                // The object is still running this callback, so its deletion waits for the event
                // loop. The pointer is cleared before ShowRead because ShowListState takes a
                // non-null m_reading to mean that the list is still being read.
                m_reading->deleteLater();
                m_reading = nullptr;
                ShowRead(*read, chosen);
            });
    }
    EnableButtons();
}

void TClassForm::ShowRead(const FolderRead& read, bool chosen)
{
    // Runs on the GUI thread and appends to members and a list that UseFolder has emptied; a
    // second call without UseFolder in between would double the names.
    for (const std::string& name : read.list.names)
        m_readNames << FromStd(name);
    m_readError = FromStd(read.list.error);
    m_skipped = read.list.skipped;
    if (!read.list.error.empty())
        qCInfo(lcFiles).noquote() << "class list not read:"
                                  << FolderEdit->text() + '/' + QString::fromUtf8(kClassListName) << m_readError;
    m_listReadable = m_readError.isEmpty();
    for (const QString& name : std::as_const(m_readNames)) {
        auto* item = new QListWidgetItem(name, NameList);
        // A rename changes only the item's text, so this role still tells which results folder
        // belongs to the pupil. An item moved up or down takes it along.
        item->setData(Qt::UserRole, name); // the name its folder of results has
    }
    ShowPractice(read.practice);
    m_conflicts = read.conflicts;
    for (const std::string& name : read.merged.names)
        m_mergedNames << FromStd(name);
    QStringList notes;
    if (read.losing)
        notes << FromStd(read.losing->warning);
    if (!m_conflicts.empty()) {
        QStringList names;
        for (const std::string& name : m_conflicts)
            names << FromStd(name);
        notes << QStringLiteral("名簿の競合コピーがあります（%1）。ほかのパソコンでも名簿を変えたとき、同期サービスが"
                                "片方をこの名前で残したものです。両方の名前を使うと、名簿に足して保存し、"
                                "競合コピーは消します。")
                     .arg(names.join(QStringLiteral("、")));
    }
    FolderNote->setText(notes.join('\n'));
    FolderNote->setVisible(!notes.isEmpty());
    // The box appears just after a folder has been chosen in the dialog. When the window opens on
    // the folder in use, the note alone carries the warning.
    if (chosen && read.losing)
        ShowWarningBox(this, FromStd(read.losing->warning), QStringLiteral("警告"));
    EnableButtons();
    // The request is cleared as it is tested, so it is carried out once. It comes last because
    // TakeBothButtonClick needs m_listReadable, m_conflicts, m_mergedNames and the filled list.
    if (std::exchange(m_takeBothOnceRead, false))
        TakeBothButtonClick();
}

// The class's practice, read with its list.
void TClassForm::ShowPractice(const PracticeRead& practice)
{
    const QString folder = FolderEdit->text();
    // Without a class the practice box works from this machine's own results folder.
    PracticeBox->SetProblemFolder(folder.isEmpty() ? FromStd(System().ResultsFolder()) : folder);
    PracticeBox->Show(practice, {}, true);
    if (!folder.isEmpty() && !user.output)
        PracticeBox->ReadState->setText(QStringLiteral("練習は結果のファイルから作ります。オプションの「結果をファイル"
                                                       "出力する。」をオンにしてください。"));
    // This follows both Show and the replacement text above, so the label takes up room only when
    // one of them has left something in it.
    PracticeBox->ReadState->setVisible(!PracticeBox->ReadState->text().isEmpty());
}

void TClassForm::TakeBothOnceRead()
{
    // While a read is under way the request is only noted, and ShowRead acts on it. Otherwise the
    // list is already complete and the names are taken at once.
    m_takeBothOnceRead = m_reading != nullptr;
    if (!m_takeBothOnceRead)
        TakeBothButtonClick();
}

void TClassForm::TakeBothButtonClick()
{
    if (!m_listReadable || m_conflicts.empty())
        return;
    // The names of the list as it stands, each with its folder, then those of the copies.
    QStringList names = Names();
    // Each name taken also joins `names`, so two merged names that SameOnAShare treats as equal
    // give one row. With A and B listed and A, B, C merged, only C is appended. The new rows carry
    // no folder of results.
    for (const QString& name : std::as_const(m_mergedNames)) {
        const bool held = std::any_of(names.begin(), names.end(),
            [&name](const QString& other) { return SameOnAShare(ToStd(name), ToStd(other)); });
        if (!held) {
            names << name;
            new QListWidgetItem(name, NameList);
        }
    }
    // Remembered for the save, which passes these copies to SetUpClass. Until then a non-empty
    // m_takenCopies also keeps the button disabled, so the names are not taken twice.
    m_takenCopies = m_conflicts;
    EnableButtons();
}

void TClassForm::ShowListState()
{
    const QString list = QString::fromUtf8(kClassListName);
    // An edit after a save takes the "saved" wording away again, and undoing that edit by hand
    // brings it back.
    const bool saved = m_saved && !Changed();
    // Sentences, each with its own full stop.
    QStringList state;
    // The order of the cases matters: during a read the list is empty and the error is cleared, so
    // without this first test the text would say that the class has no names yet.
    if (m_reading != nullptr) {
        state << QStringLiteral("%1 を読んでいます...").arg(list);
    } else if (FolderEdit->text().isEmpty()) {
        state << (saved
                ? QStringLiteral("保存しました。クラスを使いません。")
                : QStringLiteral("クラスを使っていません。フォルダーを選ぶと、そこの名簿（%1）を使います。").arg(list));
    } else if (!m_readError.isEmpty()) {
        state << QStringLiteral("%1 を読み込めません：%2。").arg(list, m_readError);
    } else if (NameList->count() == 0) {
        state << QStringLiteral("名簿に名前がまだありません。名前を追加して保存すると、%1 に書きます。").arg(list);
    } else if (saved) {
        state << QStringLiteral("保存しました（%1：%2 人）。").arg(list).arg(NameList->count());
    } else {
        state << QStringLiteral("%1：%2 人%3。")
                     .arg(list)
                     .arg(NameList->count())
                     .arg(ListChanged() ? QStringLiteral("（まだ保存していません）") : QString());
    }
    if (m_skipped > 0)
        state << QStringLiteral("名前に使えない %1 行は読み飛ばしました（保存すると名簿からなくなります）。")
                     .arg(m_skipped);
    ListState->setText(state.join(QString()));
}

// Discard changes nothing by itself: the caller then loads another folder or closes, and the next
// opening reads the saved state afresh. A save that fails returns false, so the caller stops and
// the edits stay in the window.
bool TClassForm::LetGoOfEdits(const QString& question)
{
    switch (AskToSave(this, question, kTitle)) {
    case UnsavedAnswer::Save:
        return SaveButtonClick();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void TClassForm::ChooseButtonClick()
{
    Guarded(this, [this] {
        const QString folder = FolderEdit->text();
        const auto chosen = RunFolderDialog(
            this, { folder.isEmpty() ? QDir::homePath() : folder, QStringLiteral("クラスのフォルダーを選ぶ") });
        if (!chosen || *chosen == folder)
            return;
        // Asked before UseFolder, because a save writes to the folder that FolderEdit still shows,
        // and UseFolder empties the list.
        if (ListChanged()
            && !LetGoOfEdits(QStringLiteral("名簿の変更を保存していません。ほかのフォルダーにする前に保存しますか？")))
            return;
        UseFolder(*chosen, true);
    });
}

void TClassForm::NoClassButtonClick()
{
    Guarded(this, [this] {
        if (ListChanged()
            && !LetGoOfEdits(QStringLiteral("名簿の変更を保存していません。クラスを使わなくする前に保存しますか？")))
            return;
        UseFolder({});
    });
}

// Spaces at either end are no part of a name, and a field of nothing but spaces counts as empty.
QString TClassForm::TypedName() const { return NameEdit->text().trimmed(); }

QStringList TClassForm::Names() const
{
    QStringList names;
    for (int row = 0; row < NameList->count(); ++row)
        names << NameList->item(row)->text();
    return names;
}

// The comparison goes row by row, so a changed order counts as well as a changed name. During a
// read, after a failed one and with no class, the list never counts as changed.
bool TClassForm::ListChanged() const { return m_listReadable && Names() != m_readNames; }

bool TClassForm::Changed() const
{
    // Both sides are brought to the form with a trailing slash, so "/school/a" in the field equals
    // "/school/a/" in the quiz state. Practice edits count only with a folder, since that is where
    // they are written.
    return WithSlash(FolderEdit->text()) != FromStd(user.classFolder) || ListChanged()
        || (!FolderEdit->text().isEmpty() && PracticeBox->Changed());
}

void TClassForm::ShowNameProblem()
{
    const QString name = TypedName();
    QStringList others = Names();
    // The selected name is the one a rename replaces.
    if (NameList->currentRow() >= 0)
        others.removeAt(NameList->currentRow());
    // An empty field shows no problem while typing, although adding or renaming does put the empty
    // name to PupilNameProblem. Leaving out the selected row lets a name stand next to itself:
    // with B selected, B is not called a duplicate.
    const auto problem = name.isEmpty() ? std::nullopt : PupilNameProblem(ToStd(name), NamesToStd(others));
    NameProblem->setText(problem ? FromStd(*problem) : QString());
}

void TClassForm::AddButtonClick()
{
    Guarded(this, [this] {
        if (!m_listReadable)
            return;
        const QString name = TypedName();
        // Unlike the check while typing, this one compares with the whole list, the selected name
        // included, since adding replaces nothing.
        if (const auto problem = PupilNameProblem(ToStd(name), NamesToStd(Names()))) {
            ShowWarningBox(this, FromStd(*problem), QStringLiteral("警告"));
            return;
        }
        // The constructor appends the item to the list. It gets no Qt::UserRole value, so the save
        // passes an empty folder name for it, which tells a new pupil from a renamed one.
        auto* item = new QListWidgetItem(name, NameList);
        // With nothing selected, the next name typed is checked against every row, the one just
        // added included.
        NameList->setCurrentItem(nullptr);
        NameList->scrollToItem(item);
        NameEdit->clear();
        NameEdit->setFocus();
        EnableButtons();
    });
}

void TClassForm::RenameButtonClick()
{
    Guarded(this, [this] {
        QListWidgetItem* item = NameList->currentItem();
        if (item == nullptr)
            return;
        const QString name = TypedName();
        QStringList others = Names();
        // Names() goes in row order, so the item's row is also its index in `others`.
        others.removeAt(NameList->row(item));
        if (const auto problem = PupilNameProblem(ToStd(name), NamesToStd(others))) {
            ShowWarningBox(this, FromStd(*problem), QStringLiteral("警告"));
            return;
        }
        // Only the shown text changes; the old folder name stays in Qt::UserRole for the save.
        item->setText(name);
        ShowNameProblem();
        EnableButtons();
    });
}

void TClassForm::RemoveButtonClick()
{
    const int row = NameList->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted.
    delete NameList->takeItem(row);
    EnableButtons();
}

void TClassForm::MoveButtonClick(int by)
{
    const int row = NameList->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= NameList->count())
        return;
    // The item is out of the list before insertItem runs, so `to` counts in the shortened list.
    // Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    NameList->insertItem(to, NameList->takeItem(row));
    // The selection follows the moved name, so pressing the button again moves the same pupil
    // further.
    NameList->setCurrentRow(to);
    EnableButtons();
}

bool TClassForm::SaveButtonClick()
{
    bool saved = false;
    Guarded(this, [this, &saved] {
        ClassSetup setup;
        setup.folder = ToStd(FolderEdit->text());
        for (int row = 0; row < NameList->count(); ++row) {
            const QListWidgetItem* item = NameList->item(row);
            // Each entry pairs the name shown with the folder its results are in. A pupil read as
            // A and renamed to B goes in as B with folder A; a pupil just added has an empty
            // folder.
            setup.names.push_back({ ToStd(item->text()), ToStd(item->data(Qt::UserRole).toString()) });
        }
        // Kept in `setup` because ListChanged() turns false as soon as m_readNames is updated
        // below. An unchanged list is not written again.
        setup.writeList = ListChanged();
        if (setup.writeList)
            setup.takenCopies = m_takenCopies;
        setup.folderInUse = user.classFolder;
        setup.pupilInUse = user.pupil;
        const ClassSetupDone done = SetUpClass(setup);
        if (setup.writeList) {
            // From now on the list shown is the saved one. This comes before the folder is stored,
            // so if storing it fails, another try does not write the same list again.
            m_readNames = Names();
            m_skipped = 0;
            if (!m_takenCopies.empty()) {
                m_conflicts.clear();
                m_takenCopies.clear();
                FolderNote->hide();
            }
            // Each row takes the folder name its pupil now has, so a later rename starts from
            // there. This relies on done.names holding the rows in the order in which they were
            // passed.
            for (int row = 0; row < NameList->count(); ++row)
                NameList->item(row)->setData(Qt::UserRole, FromStd(done.names[static_cast<std::size_t>(row)].folder));
        }
        // The list and the folders agree by now, whether or not the settings file takes the folder.
        if (done.folder != user.classFolder)
            SaveClassFolder(setup.folder);
        // Updated after the settings file has been written: if that fails, the quiz state keeps
        // the old folder, Changed() still reports the difference and the save button stays usable.
        user.classFolder = done.folder;
        user.pupil = done.pupil;
        m_saved = true;
        saved = true;
        emit classSaved();
    });
    // The class folder and its list agree by now, whatever comes of the practice, which goes into
    // that folder after them.
    if (saved && !user.classFolder.empty() && PracticeBox->Changed()) {
        // Success now depends on the practice too. If writing it fails, the result is false and a
        // window about to close stays open, though the class itself has been saved. When it
        // succeeds, classSaved goes out a second time.
        saved = false;
        Guarded(this, [this, &saved] {
            WriteClassPractice(user.classFolder, PracticeBox->Setup());
            PracticeBox->Saved();
            saved = true;
            emit classSaved();
        });
    }
    EnableButtons();
    return saved;
}

// Has to run after any change to the list, folder, selection or saved state, since the buttons do
// not follow these by themselves. No selection gives row -1, which fails each row test. With three
// names, row 0 can only go down and row 2 only up.
void TClassForm::EnableButtons()
{
    const int row = NameList->currentRow();
    for (QWidget* w :
        { static_cast<QWidget*>(NameList), static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(AddButton) })
        w->setEnabled(m_listReadable);
    RenameButton->setEnabled(m_listReadable && row >= 0);
    RemoveButton->setEnabled(m_listReadable && row >= 0);
    UpButton->setEnabled(m_listReadable && row > 0);
    DownButton->setEnabled(m_listReadable && row >= 0 && row < NameList->count() - 1);
    NoClassButton->setEnabled(!FolderEdit->text().isEmpty());
    PracticeBox->setEnabled(!FolderEdit->text().isEmpty());
    TakeBothButton->setVisible(!m_conflicts.empty());
    TakeBothButton->setEnabled(m_listReadable && m_takenCopies.empty());
    // Clearing the folder also counts as a change when a class is in use, so "no class" can be
    // saved.
    SaveButton->setEnabled(Changed());
    ShowListState();
}

void TClassForm::closeEvent(QCloseEvent* event)
{
    // The event is not passed on to QDialog::closeEvent, which would call reject and so ask to
    // close again. Cancelling the question, or a save that fails, keeps the window open.
    if (Changed() && !LetGoOfEdits(QStringLiteral("クラスの設定を保存していません。保存しますか？")))
        event->ignore();
    else
        event->accept();
}

// QDialog's own reject hides the window without a close event. Going through close() makes Escape
// ask about unsaved edits just as the close button does.
void TClassForm::reject() { close(); }

void TClassForm::keyPressEvent(QKeyEvent* event)
{
    // A key that PressFocusedButton does not take goes on to QDialog, which turns Escape into
    // reject.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
