#pragma once

#include "ui/handon/HandOn.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class BackgroundJob;
class QPushButton;
class QWidget;

// What the records window hands on: the report of what is chosen as a PDF or on paper, and the
// workbook for spreadsheets, each offered once something is chosen. They are made by the module
// that hands on (HandOnModule), looked for when the window is made; where it is missing or cannot
// be used, the buttons say so, when pressed and on hover.
class HandOnButtons : public QObject {
    Q_OBJECT

public:
    // What the window chooses, as it stands: what a report covers and, for it, the figures the window
    // holds; and the folder in which a file is proposed.
    struct Choice {
        std::function<ReportSource()> source;
        std::function<ReportFigures(const ReportSource&)> figures;
        std::function<std::string()> folder;
    };

    // Makes its buttons in `window`.
    HandOnButtons(QWidget* window, Choice choice);

    QPushButton* PdfButton; // "PDF に保存(&S)..."
    QPushButton* PrintButton; // "印刷(&T)..."
    QPushButton* ExportButton; // "表計算用に書き出す(&E)..."

    // The report once something is chosen and the window is `ready` (its records read); the workbook
    // once the choice holds a run: a pupil without any makes no row.
    void Enable(bool ready, bool chosen);

    // The report of the choice: as a PDF where the save dialog says (and then where it went), or on
    // paper.
    void PdfButtonClick();
    void PrintButtonClick();
    // Writes the choice as a workbook for spreadsheets, to the file the teacher names, off the GUI
    // thread, and says where it went.
    void ExportButtonClick();
    // A workbook is being written.
    bool Exporting() const;

private:
    // Runs a button's work, guarded, with the module and what is chosen; without the module, a warning
    // says why.
    void WithModule(const std::function<void(HandOn& module, const ReportSource& source)>& work);
    // Draws the report with a progress dialog that can cancel it; false when cancelled.
    bool DrawWithProgress(const std::function<bool(const ReportProgress&)>& draw);
    // きろく<date> with the extension in the choice's folder, the first name not taken.
    QString ProposedName(const char* extension) const;

    QWidget* m_window;
    Choice m_choice;
    HandOn* m_module = nullptr;
    QString m_whyNot; // the module is missing or cannot be used
    // Apart from the window's reads: an export's failure says nothing of what was read.
    BackgroundJob* m_exportJob;
};
