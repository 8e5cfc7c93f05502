#include "ui/report/Printing.h"

#include "ui/platform/Dialogs.h"
#include "ui/report/Pages.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The printer, its page size and the pages chosen; false when cancelled.
bool RunPrintDialog(QWidget* parent, QPrinter& printer, const QString& toFile)
{
    QPrintDialog dialog(&printer, parent);
    ProposeFile(dialog, toFile);
    if (const auto& answer = PrintDialogAnswer())
        return answer(dialog, printer);
    return RunModalAboveAll(dialog, parent);
}

} // namespace

bool ProposeFile(QPrintDialog& dialog, const QString& toFile)
{
    // Qt's dialog fills its field of the file to print to when it is made, from the home folder, and
    // takes the field's text as the file once printing to a file is chosen. Setting the printer's
    // file before would choose printing to a file over the printer.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (field == nullptr)
        return false;
    field->setText(toFile);
    return true;
}

bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, const QString& toFile,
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
    if (!RunPrintDialog(parent, printer, toFile))
        return false;
    return withProgress([&](const ReportProgress& progress) {
        return DrawReport(printer, source, figures, progress, [&printer] { printer.abort(); });
    });
}
