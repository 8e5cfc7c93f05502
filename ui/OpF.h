#pragma once

#include <QDialog>

#include "ui/platform/Dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The options dialog: the start-up problem file and the four options, saved to the settings file.
class TOpForm : public QDialog {
    Q_OBJECT

public:
    TOpForm();

    QPushButton* Button1; // "閉じる"
    QPushButton* Button2; // "保存"
    OpenDialogSetup OpenDialog1; // no folder and no filter, ever
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button3; // "参照"
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    // Beside the designed controls, where the dialog has room: the pupils' own practice, whose
    // settings take a window of their own (the dialog's fixed size holds no more controls).
    QPushButton* PracticeButton; // "練習の設定(&P)..."

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormShow();

    // Shows the dialog above the window that opens it (centred on it the first time), or brings it
    // to the front with its edits kept when it is already open.
    void ShowAbove(const QWidget* owner);

signals:
    // The options were saved and put into the quiz state: the notation is applied on every save.
    void saved(bool kanji);
    void practiceSettingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_placed = false;
};

extern TOpForm* OpForm;
