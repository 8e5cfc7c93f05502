#include "ui/desk/ClassF.h"

#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/ClassSetup.h"
#include "settings/Settings.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("クラスの設定");

// A folder as the quiz state keeps it: ending in '/', empty for none.
QString WithSlash(const QString& folder) { return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/'; }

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

TClassForm::TClassForm()
{
    MakeTeacherWindow(this, "ClassForm", 620, 460);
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
    SaveButton = PlainButton("SaveButton", "保存(&S)", this);
    PasswordButton = PlainButton("PasswordButton", "先生のパスワード(&P)...", this);
    CloseButton = PlainButton("CloseButton", "閉じる(&C)", this);

    connect(ChooseButton, &QPushButton::clicked, this, &TClassForm::ChooseButtonClick);
    connect(NoClassButton, &QPushButton::clicked, this, &TClassForm::NoClassButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TClassForm::AddButtonClick);
    connect(NameEdit, &QLineEdit::returnPressed, this, &TClassForm::AddButtonClick);
    connect(RenameButton, &QPushButton::clicked, this, &TClassForm::RenameButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TClassForm::RemoveButtonClick);
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveButtonClick(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveButtonClick(1); });
    connect(SaveButton, &QPushButton::clicked, this, &TClassForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(PasswordButton, &QPushButton::clicked, this, &TClassForm::passwordRequested);
    connect(NameEdit, &QLineEdit::textChanged, this, &TClassForm::ShowNameProblem);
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addWidget(ListState);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    QWidget* order[] = { ChooseButton, NoClassButton, NameList, NameEdit, AddButton, RenameButton, RemoveButton,
        UpButton, DownButton, PasswordButton, SaveButton, CloseButton };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    UseFolder({});
}

void TClassForm::ShowAbove(const QWidget* owner)
{
    // A window closed without saving shows what is saved when it opens again.
    if (!isVisible()) {
        QString folder = FromStd(user.classFolder);
        if (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        UseFolder(folder);
    }
    ShowModeless(this, owner, m_placed, [] { return QPoint(140, 90); });
}

void TClassForm::UseFolder(const QString& folder)
{
    FolderEdit->setText(folder);
    NameList->clear();
    m_readNames.clear();
    m_readError.clear();
    m_skipped = 0;
    m_saved = false;
    if (!folder.isEmpty()) {
        const ClassList list = ReadClassList(ToStd(folder));
        for (const std::string& name : list.names)
            m_readNames << FromStd(name);
        m_readError = FromStd(list.error);
        m_skipped = list.skipped;
        if (!list.error.empty())
            qCInfo(lcFiles).noquote() << "class list not read:" << folder + '/' + QString::fromUtf8(kClassListName)
                                      << m_readError;
    }
    // Saving over a list that is there but not read would lose it.
    m_listReadable = !folder.isEmpty() && m_readError.isEmpty();
    for (const QString& name : std::as_const(m_readNames)) {
        auto* item = new QListWidgetItem(name, NameList);
        item->setData(Qt::UserRole, name); // the name its folder of results has
    }
    NameEdit->clear();
    EnableButtons();
}

void TClassForm::ShowListState()
{
    const QString list = QString::fromUtf8(kClassListName);
    const bool saved = m_saved && !Changed();
    QString state;
    if (FolderEdit->text().isEmpty()) {
        state = saved
            ? QStringLiteral("保存しました。クラスを使いません。")
            : QStringLiteral("クラスを使っていません。フォルダーを選ぶと、そこの名簿（%1）を使います。").arg(list);
    } else if (!m_readError.isEmpty()) {
        state = QStringLiteral("%1 を読み込めません：%2").arg(list, m_readError);
    } else if (NameList->count() == 0) {
        state = QStringLiteral("名簿に名前がまだありません。名前を追加して保存すると、%1 に書きます。").arg(list);
    } else if (saved) {
        state = QStringLiteral("保存しました（%1：%2 人）。").arg(list).arg(NameList->count());
    } else {
        state = QStringLiteral("%1：%2 人").arg(list).arg(NameList->count());
        if (ListChanged())
            state += QStringLiteral("（まだ保存していません）");
    }
    if (m_skipped > 0)
        state += QStringLiteral("。名前に使えない %1 行は読み飛ばしました（保存すると名簿からなくなります）")
                     .arg(m_skipped);
    ListState->setText(state);
}

bool TClassForm::LetGoOfEdits(const QString& question)
{
    if (!AskYesNo(this, question, kTitle))
        return true;
    return SaveButtonClick();
}

void TClassForm::ChooseButtonClick()
{
    Guarded(this, [this] {
        const QString folder = FolderEdit->text();
        const auto chosen = RunFolderDialog(
            this, { folder.isEmpty() ? QDir::homePath() : folder, QStringLiteral("クラスのフォルダーを選ぶ") });
        if (!chosen || *chosen == folder)
            return;
        if (ListChanged()
            && !LetGoOfEdits(QStringLiteral("名簿の変更を保存していません。ほかのフォルダーにする前に保存しますか？")))
            return;
        UseFolder(*chosen);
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

QString TClassForm::TypedName() const { return NameEdit->text().trimmed(); }

QStringList TClassForm::Names() const
{
    QStringList names;
    for (int row = 0; row < NameList->count(); ++row)
        names << NameList->item(row)->text();
    return names;
}

bool TClassForm::ListChanged() const { return m_listReadable && Names() != m_readNames; }

bool TClassForm::Changed() const { return WithSlash(FolderEdit->text()) != FromStd(user.classFolder) || ListChanged(); }

void TClassForm::ShowNameProblem()
{
    const QString name = TypedName();
    QStringList others = Names();
    // The selected name is the one a rename replaces.
    if (NameList->currentRow() >= 0)
        others.removeAt(NameList->currentRow());
    const auto problem = name.isEmpty() ? std::nullopt : PupilNameProblem(ToStd(name), NamesToStd(others));
    NameProblem->setText(problem ? FromStd(*problem) : QString());
}

void TClassForm::AddButtonClick()
{
    Guarded(this, [this] {
        if (!m_listReadable)
            return;
        const QString name = TypedName();
        if (const auto problem = PupilNameProblem(ToStd(name), NamesToStd(Names()))) {
            ShowWarningBox(this, FromStd(*problem), QStringLiteral("警告"));
            return;
        }
        auto* item = new QListWidgetItem(name, NameList);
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
        others.removeAt(NameList->row(item));
        if (const auto problem = PupilNameProblem(ToStd(name), NamesToStd(others))) {
            ShowWarningBox(this, FromStd(*problem), QStringLiteral("警告"));
            return;
        }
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
    delete NameList->takeItem(row);
    EnableButtons();
}

void TClassForm::MoveButtonClick(int by)
{
    const int row = NameList->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= NameList->count())
        return;
    NameList->insertItem(to, NameList->takeItem(row));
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
            setup.names.push_back({ ToStd(item->text()), ToStd(item->data(Qt::UserRole).toString()) });
        }
        setup.writeList = ListChanged();
        setup.folderInUse = user.classFolder;
        setup.pupilInUse = user.pupil;
        const ClassSetupDone done = SetUpClass(setup);
        if (setup.writeList) {
            m_readNames = Names();
            m_skipped = 0;
            for (int row = 0; row < NameList->count(); ++row)
                NameList->item(row)->setData(Qt::UserRole, FromStd(done.names[static_cast<std::size_t>(row)].folder));
        }
        // The list and the folders agree by now, whether or not the settings file takes the folder.
        if (done.folder != user.classFolder)
            SaveClassFolder(setup.folder);
        user.classFolder = done.folder;
        user.pupil = done.pupil;
        m_saved = true;
        saved = true;
        emit classSaved();
    });
    EnableButtons();
    return saved;
}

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
    SaveButton->setEnabled(Changed());
    ShowListState();
}

// The teacher's window: its texts are the same in both notations.
void TClassForm::ApplyNotation(bool) { }

void TClassForm::closeEvent(QCloseEvent* event)
{
    if (Changed() && !LetGoOfEdits(QStringLiteral("クラスの設定を保存していません。保存しますか？")))
        event->ignore();
    else
        event->accept();
}

void TClassForm::reject() { close(); }

void TClassForm::keyPressEvent(QKeyEvent* event)
{
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
