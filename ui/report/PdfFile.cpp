/*
 * Draws the report through a QPdfWriter into a device that passes the bytes on to the file
 * ReplaceFile is writing. Cancelling and write errors both leave the callback as exceptions:
 * Cancelled becomes false here, an IoError goes on to the caller.
 */
#include "ui/report/PdfFile.h"

#include "engine/base/FileIo.h"
#include "ui/report/Pages.h"

#include <QIODevice>
#include <QPdfWriter>

namespace {

// The PDF's bytes into the file ReplaceFile writes. A failed write is kept, not thrown through Qt's
// PDF engine, and raised once the engine is done.
class OutputDevice : public QIODevice {
public:
    explicit OutputDevice(OutputFile& file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    int Error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // After one failure every later block is refused, so the first errno is kept and nothing
        // lands after the gap.
        if (m_error != 0)
            return -1;
        try {
            m_file.Write({ data, static_cast<std::size_t>(size) });
            return size;
        } catch (const IoError& e) {
            m_error = e.Errno();
            return -1;
        }
    }

private:
    OutputFile& m_file;
    int m_error = 0;
};

struct Cancelled { };

} // namespace

bool WriteReportPdf(
    const std::string& path, const ReportSource& source, const ReportFigures& figures, const ReportProgress& progress)
{
    try {
        ReplaceFile(path, [&](OutputFile& file) {
            OutputDevice device(file);
            {
                // The inner block destroys the writer before the error check, so bytes it sends
                // until then count too, and the device outlives it.
                QPdfWriter writer(&device);
                writer.setTitle(QString::fromStdString(source.title));
                writer.setCreator(QStringLiteral("数遊帳"));
                writer.setPageLayout(ReportPageLayout());
                if (!DrawReport(writer, source, figures, progress))
                    throw Cancelled {};
            }
            if (device.Error() != 0)
                throw IoError(device.Error());
        });
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}
