#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TLabel;

// The about box: the program icon, the product name in the notation in force, the version and the
// copyright notice.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    TAboutBox();

    QFrame* Panel1;
    QPushButton* OKButton;
    QLabel* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;

    void OKButtonClick();
    void FormCreate();
    void ApplyNotation(bool kanji);

    // Shows the box above the window that opens it (centred on it the first time) and brings it to
    // the front.
    void ShowAbove(const QWidget* owner);

private:
    bool m_placed = false;
};

extern TAboutBox* AboutBox;
