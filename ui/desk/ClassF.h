#pragma once

#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

class DetachedWork;
class PracticeSetupBox;
struct PracticeRead;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The teacher's class settings: the class folder, kept in the settings file, and the class list
// 名簿.txt in it, edited here (add, rename, remove, reorder). A name that cannot be a pupil's is
// refused as it is typed and when it is added. Nothing is written until 保存. Beside them, the
// pupils' own practice of the class: its set and pace, which every machine of the class reads.
class TClassForm : public QDialog {
    Q_OBJECT

public:
    TClassForm();

    QLineEdit* FolderEdit; // the class folder, as chosen; empty for no class
    QPushButton* ChooseButton; // "フォルダーを選ぶ(&F)..."
    QPushButton* NoClassButton; // "クラスを使わない(&N)"
    QLabel* ListState; // what the class list read said, or what the last save did
    // What the folder itself calls for: a mount known to lose files, a conflict copy of the list.
    QLabel* FolderNote;
    QPushButton* TakeBothButton; // "両方の名簿の名前を使う(&B)": the names of the conflict copies too
    QListWidget* NameList;
    QLineEdit* NameEdit; // a name to add, or the new name of the selected one
    QLabel* NameProblem; // why the name typed cannot be a pupil's
    QPushButton* AddButton;
    QPushButton* RenameButton;
    QPushButton* RemoveButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    PracticeSetupBox* PracticeBox; // the pupils' own practice, kept in the class folder's 練習.txt
    QPushButton* SaveButton;
    QPushButton* PasswordButton; // the teacher's password, beside the class
    QPushButton* CloseButton;

    // Shows the window above the window that opens it with the class in use, or brings it to the
    // front with its edits kept when it is already open.
    void ShowAbove(const QWidget* owner);
    void ChooseButtonClick();
    // Takes the names of the class list's conflict copies into the list (to be saved), once the
    // folder has been read; the copies go when it is saved.
    void TakeBothButtonClick();
    // The same, as soon as the folder shown has been read (at once when it has).
    void TakeBothOnceRead();
    // From choosing a folder until its class list has been read (off the GUI thread).
    bool Reading() const { return m_reading != nullptr; }
    void NoClassButtonClick();
    void AddButtonClick();
    void RenameButtonClick();
    void RemoveButtonClick();
    void MoveButtonClick(int by);
    // Writes the class list and the folder; false when something could not be written (and said why).
    bool SaveButtonClick();

    QStringList Names() const;
    // Whether anything differs from what is saved: the folder, the list, or the practice.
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
    // Shows a folder (empty: no class), and the class list it holds once it is read off the GUI
    // thread; `chosen`: just chosen in the folder dialog, so that a mount that loses files is warned of.
    void UseFolder(const QString& folder, bool chosen = false);
    struct FolderRead;
    void ShowRead(const FolderRead& read, bool chosen);
    void ShowPractice(const PracticeRead& practice);
    // Asks what to do with edits that are not saved; true when the window may go on without them.
    bool LetGoOfEdits(const QString& question);
    void ShowNameProblem();
    // Enables what the list and the selection allow, and says where the list stands.
    void EnableButtons();
    void ShowListState();
    QString TypedName() const;

    DetachedWork* m_reading = nullptr;
    QStringList m_readNames; // the list as the folder holds it
    QStringList m_mergedNames; // with the names of its conflict copies
    std::vector<std::string> m_conflicts; // the conflict copies of the list
    std::vector<std::string> m_takenCopies; // those whose names the list shown has taken in
    QString m_readError; // why the folder's list could not be read
    int m_skipped = 0; // lines of the list read that are no name
    bool m_listReadable = false;
    bool m_takeBothOnceRead = false;
    bool m_saved = false; // saved since the folder was shown
    bool m_placed = false;
};
