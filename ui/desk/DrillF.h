#pragma once

#include "engine/formats/DrillFile.h"
#include "engine/records/Records.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// A new drill without a text editor: + and/or -, the range of the numbers, the largest answer,
// with or without 0; every line a problem that Start asks.
class TDrillForm : public QDialog {
    Q_OBJECT

public:
    TDrillForm();

    QCheckBox* AdditionBox;
    QCheckBox* SubtractionBox;
    QSpinBox* LowSpin;
    QSpinBox* HighSpin;
    QSpinBox* LargestSpin; // the largest answer, up to 10
    QCheckBox* WithoutZeroBox;
    QCheckBox* ShuffleBox;
    QLabel* CountLabel;
    QPushButton* SaveButton;
    QPushButton* CloseButton;

    DrillPlan Plan() const;
    void SaveButtonClick();
    // Shows the window above the window that opens it, centred on `centreOn` the first time.
    void ShowAbove(const QWidget* owner, const QWidget* centreOn);

signals:
    void problemFileMade(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Count();

    bool m_placed = false;
};
