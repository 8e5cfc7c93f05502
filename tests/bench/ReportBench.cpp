// The report of a class as a PDF against the read of its files that the records window does, side by
// side in one process: each round reads the folder (ReadReportSource, every run), then writes the
// report of what it read, and for a class also opens it as the records window does (its files read,
// then a row of figures for every pupil over all their runs: what the teacher waits for before the
// window shows the class); report-pdf-bench.sh runs it on a class of 30 pupils with a year of runs each.
//   report_bench FOLDER OUT.pdf [ROUNDS]
#include "engine/records/ClassRecords.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Period.h"
#include "engine/records/ReportSource.h"
#include "tests/bench/Measure.h"
#include "ui/handon/HandOn.h"
#include "ui/platform/JapaneseTexts.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: report_bench FOLDER OUT.pdf [ROUNDS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseJapaneseTexts(app);
    TestHooks::LookForHandOnIn(QStringLiteral(PIKUNO_PROGRAM_DIR));
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(whyNot));
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
    std::vector<double> reads;
    std::vector<double> writes;
    std::vector<double> opens;
    bool ofClass = false;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        const ReportSource source = ReadReportSource(argv[1], Period {}).value();
        reads.push_back(MsSince(start));
        start = std::chrono::steady_clock::now();
        handOn->WriteReportPdf(argv[2], source, FiguresOfReport(source), {});
        writes.push_back(MsSince(start));
        pages = handOn->ReportPages(source);
        ofClass = source.ofClass;
        if (ofClass) {
            start = std::chrono::steady_clock::now();
            auto records = std::make_shared<const ClassRecords>(ReadClassRecords(argv[1]).value());
            const ClassSheet sheet = SheetOf(records, Period {}).value();
            opens.push_back(MsSince(start));
        }
    }
    const double read = Median(reads);
    const double write = Median(writes);
    std::printf("%d pages; read (ReadReportSource) median %.0f ms; report (WriteReportPdf) median %.0f ms: %.2f x "
                "the read\n",
        pages, read, write, write / read);
    if (ofClass) {
        const double open = Median(opens);
        std::printf("the records window's opening of the class (read and figures) median %.0f ms: the report %.2f x "
                    "that\n",
            open, write / open);
    }
    return 0;
}
