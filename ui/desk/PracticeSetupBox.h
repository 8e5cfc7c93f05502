#pragma once

#include "engine/formats/PracticeFile.h"
#include "ui/platform/Dialogs.h"

#include <QGroupBox>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the teacher sets of the pupils' own practice: whether it is offered, the facts to learn
// (chosen from a problem file, such as one the drill maker wrote), the problems in one practice and
// the fluency time. The class settings hold one for the class folder; without a class, the
// practice's own window holds one for the settings file. Nothing is written here: the window that
// holds it saves what it gives.
class PracticeSetupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit PracticeSetupBox(QWidget* parent);

    QCheckBox* UseBox; // "子どもごとの練習を使う(&U)"
    QLineEdit* FactsEdit; // the set: where it came from and its size
    QPushButton* FactsButton; // "問題ファイルから選ぶ(&P)..."
    QPushButton* DefaultButton; // "標準の問題(&T)"
    QSpinBox* CountBox;
    QComboBox* FluencyBox; // 3, 6 or 12 seconds
    QLabel* ReadState; // why the setup could not be read

    // Shows a setup as read; `factsFile` is the problem file a setup of the settings file names.
    // Where `lockUnread` and the setup could not be read, nothing can be changed: saving over a file
    // that is there but not read would lose it.
    void Show(const PracticeRead& read, const QString& factsFile, bool lockUnread);
    // As the controls stand.
    PracticeSetup Setup() const;
    QString FactsFile() const { return m_file; }
    // Whether they differ from what was shown last, or saved since.
    bool Changed() const;
    // What they show is saved now.
    void Saved();
    // Where the problem-file dialog opens.
    void SetProblemFolder(const QString& folder) { m_open.directory = folder; }

    void FactsButtonClick();
    void DefaultButtonClick();

signals:
    void changed();

private:
    void ShowFacts();

    PracticeSetup m_saved; // inUse: offered
    QString m_savedFile;
    std::vector<Fact> m_facts;
    std::string m_from;
    QString m_file;
    bool m_locked = false;
    OpenDialogSetup m_open;
};
