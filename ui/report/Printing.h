#pragma once

#include "ui/handon/HandOn.h"

class QWidget;

// Prints the report through the system's print dialog, run modally above every window of the
// program: on the page size the system gives the printer (A4 where it gives none), portrait, with the
// report's margins, the document named after the report's title. The pages are drawn through
// `withProgress`; a cancel there sends the printer not a page more. False when cancelled.
bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, bool kanji,
    const DrawWithProgress& withProgress);
