#pragma once

#include "ui/handon/HandOn.h"

class QPrintDialog;
class QWidget;

// Prints the report through the system's print dialog, run modally above every window of the
// program: on the page size the system gives the printer (A4 where it gives none), portrait, with the
// report's margins, the document named after the report's title; printed to a file, the dialog
// proposes `toFile` (in the class's or the results folder, as the PDF's save does). The pages are
// drawn through `withProgress`; a cancel there sends the printer not a page more. False when
// cancelled.
bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, const QString& toFile,
    const DrawWithProgress& withProgress);

// Has a print dialog propose this file for printing to a file, in place of Qt's own proposal of the
// home folder; the printer chosen stays the system's. False where the dialog has no such field.
bool ProposeFile(QPrintDialog& dialog, const QString& toFile);
