#include "ui/report/Printing.h"

#include "ui/platform/Dialogs.h"
#include "ui/report/Pages.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The printer, its page size and the pages chosen; false when cancelled.
bool RunPrintDialog(QWidget* parent, QPrinter& printer)
{
    if (const auto& answer = PrintDialogAnswer())
        return answer(printer);
    QPrintDialog dialog(&printer, parent);
    return RunModalAboveAll(dialog, parent);
}

} // namespace

bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, bool kanji,
    const DrawWithProgress& withProgress)
{
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info(printer);
    if (info.isNull() || !info.defaultPageSize().isValid())
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(
        QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm), QPageLayout::Millimeter);
    printer.setDocName(QString::fromStdString(source.title));
    if (!RunPrintDialog(parent, printer))
        return false;
    return withProgress([&](const ReportProgress& progress) {
        return DrawReport(printer, source, figures, kanji, progress, [&printer] { printer.abort(); });
    });
}
