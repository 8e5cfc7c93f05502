#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The teacher's class settings: the class folder, kept in the settings file, and the class list
// 名簿.txt in it, edited here (add, rename, remove, reorder). A name that cannot be a pupil's is
// refused as it is typed and when it is added. Nothing is written until 保存.
class TClassForm : public QDialog {
    Q_OBJECT

public:
    TClassForm();

    QLineEdit* FolderEdit; // the class folder, as chosen; empty for no class
    QPushButton* ChooseButton; // "フォルダーを選ぶ(&F)..."
    QPushButton* NoClassButton; // "クラスを使わない(&N)"
    QLabel* ListState; // what the class list read said, or what the last save did
    QListWidget* NameList;
    QLineEdit* NameEdit; // a name to add, or the new name of the selected one
    QLabel* NameProblem; // why the name typed cannot be a pupil's
    QPushButton* AddButton;
    QPushButton* RenameButton;
    QPushButton* RemoveButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    QPushButton* SaveButton;
    QPushButton* PasswordButton; // the teacher's password, beside the class
    QPushButton* CloseButton;

    // Shows the window above the window that opens it with the class in use, or brings it to the
    // front with its edits kept when it is already open.
    void ShowAbove(const QWidget* owner);
    void ChooseButtonClick();
    void NoClassButtonClick();
    void AddButtonClick();
    void RenameButtonClick();
    void RemoveButtonClick();
    void MoveButtonClick(int by);
    // Writes the class list and the folder; false when something could not be written (and said why).
    bool SaveButtonClick();
    void ApplyNotation(bool kanji);

    QStringList Names() const;
    // Whether anything differs from what is saved: the folder, or the list.
    bool Changed() const;
    bool ListChanged() const;

signals:
    // The class folder or its list was saved, and put into the quiz state.
    void classSaved();
    // The teacher's password is to be set, changed or removed.
    void passwordRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // Shows a folder (empty: no class) and the class list it holds.
    void UseFolder(const QString& folder);
    // Asks what to do with edits that are not saved; true when the window may go on without them.
    bool LetGoOfEdits(const QString& question);
    void ShowNameProblem();
    // Enables what the list and the selection allow, and says where the list stands.
    void EnableButtons();
    void ShowListState();
    QString TypedName() const;

    QStringList m_readNames; // the list as the folder holds it
    QString m_readError; // why the folder's list could not be read
    int m_skipped = 0; // lines of the list read that are no name
    bool m_listReadable = false;
    bool m_saved = false; // saved since the folder was shown
    bool m_placed = false;
};
