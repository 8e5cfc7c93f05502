#pragma once

#include <QDialog>

class PracticeSetupBox;
class QLabel;
class QPushButton;

// The pupils' own practice without a class: its set and pace in the settings file, as the class
// settings hold them for a class. Opened from the options dialog, which has no room for them.
class TPracticeForm : public QDialog {
    Q_OBJECT

public:
    TPracticeForm();

    PracticeSetupBox* PracticeBox;
    QLabel* WhereLabel; // where it is saved
    QPushButton* SaveButton; // "保存(&S)"
    QPushButton* CloseButton; // "閉じる(&C)"

    // Shows the window above the window that opens it with the setup saved, or brings it to the
    // front with its edits kept when it is open already.
    void ShowAbove(const QWidget* owner);
    // Writes the setup to the settings file; false when it could not be written (and said why).
    bool SaveButtonClick();

signals:
    // The setup was saved: the main window looks again whether the practice is offered.
    void practiceSaved();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool m_placed = false;
};
