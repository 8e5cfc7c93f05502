/*
 * Builds the .xlsx with libxlsxwriter in a scratch folder, then copies it over the target path.
 * WriteWorkbook checks that its inputs match pupil for pupil, makes the formats the sheets share,
 * writes the class and fluency sheets where the source calls for them, and fills the sheets of
 * runs and problems together in one pass over the pupils. Sheet keeps the current row and column
 * itself, so the calls for a row must follow the order of its headers. The target is not touched
 * until the book has closed without an error.
 */
#include "engine/records/Workbook.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/records/DeskWords.h"
#include "engine/records/Figures.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Groups the library's codes by what the teacher can do about them; a code with no group of its
// own falls to the default, which quotes the library's text.
std::string LibraryErrorText(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "メモリーが足りません";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return "作業用のファイルを一時フォルダーに作れないか読めません（一時フォルダーがいっぱいかもしれません）";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return "ブックのファイルをまとめられません（一時フォルダーがいっぱいかもしれません）";
    // The header takes one of the 1048576 rows, so a sheet has room for 1048575 rows of data.
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return "表計算の1枚に入る行の数（1048576 行）を超えます。期間か人数をしぼってください";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return "1つのセルに入らない長さの文字があります";
    default:
        return std::string("ブックを作れません（") + lxw_strerror(error) + "）";
    }
}

// Makes a refused write end the whole workbook: the exception unwinds WriteWorkbook, which frees
// the book and leaves the path as it was, instead of going on with a cell missing.
void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw WorkbookError(LibraryErrorText(error));
}

// A folder of its own under the system's temporary folder, removed with what is in it.
std::unique_ptr<ScratchFolder> MakeScratchFolder()
{
    std::string temporary;
    // Both steps turn IoError into WorkbookError, because an IoError out of WriteWorkbook tells
    // the caller that the target path could not be written.
    try {
        temporary = TemporaryFolder();
    } catch (const IoError& e) {
        throw WorkbookError(std::string("一時フォルダー（TMPDIR）がありません（") + e.what() + "）");
    }
    try {
        return std::make_unique<ScratchFolder>(temporary, "pikuno-xlsx-");
    } catch (const IoError& e) {
        throw WorkbookError(std::string("作業用のフォルダーを一時フォルダーに作れません（") + e.what() + "）");
    }
}

// Frees a book given up by an exception or a cancel. On the normal way workbook_close frees it,
// and WriteWorkbook releases the pointer first.
struct FreeWorkbook {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// How wide a text shows, in the width of a digit: a kana or kanji takes two.
double TextWidth(const std::string& text)
{
    // Reads the text as UTF-8. "3月" is the bytes 33 E6 9C 88, which add 1 + 2 + 0 + 0 = 3. An
    // accented letter counts two as well, which only makes a column wider than it need be.
    double width = 0;
    for (const unsigned char c : text) {
        if (c < 0x80)
            width += 1;
        else if (c >= 0xC0)
            width += 2; // the lead byte of a character beyond ASCII; its trail bytes take nothing
    }
    return width;
}

struct Column {
    const char* header;
    double width; // at least, in digits; the header's own width counts too
};

// One worksheet, written from the top down and from left to right. The book runs in the library's
// constant-memory mode, where a row goes to disk once a later one is begun and can't be written
// again, so there is no way back to an earlier row. The worksheet belongs to the book; a Sheet
// must not be used after the book is closed or freed.
class Sheet {
public:
    Sheet(lxw_workbook* book, const char* name, const std::vector<Column>& columns, lxw_format* headerFormat)
        : m_sheet(workbook_add_worksheet(book, name))
    {
        if (m_sheet == nullptr)
            throw WorkbookError(LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const char* header = columns[c].header;
            // The 2 is a margin: a column asked to be 6 wide under a header of four kanji gets
            // max(6, 8) + 2 = 10.
            const double width = std::max(columns[c].width, TextWidth(header)) + 2;
            Check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
        }
        // Freezes one row and no column, so the header stays in view while the rows scroll.
        worksheet_freeze_panes(m_sheet, 1, 0);
        // Printed, every column on the page's width, the header on every page.
        worksheet_set_landscape(m_sheet);
        // One page across; the 0 lets the sheet run to as many pages down as it needs.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        Check(worksheet_repeat_rows(m_sheet, 0, 0));
        for (std::size_t c = 0; c < columns.size(); ++c)
            Check(worksheet_write_string(m_sheet, 0, static_cast<lxw_col_t>(c), columns[c].header, headerFormat));
    }

    // The next row, from its first column. Past the last row a sheet has, the library refuses.
    void NewRow()
    {
        // Moves on before anything is written, since row 0 holds the header: the first call leads
        // to row 1. A sheet that gets no call keeps its header alone.
        ++m_row;
        m_col = 0;
    }
    void Text(const std::string& text, lxw_format* format = nullptr)
    {
        Check(worksheet_write_string(m_sheet, m_row, m_col++, text.c_str(), format));
    }
    void Number(double value, lxw_format* format = nullptr)
    {
        Check(worksheet_write_number(m_sheet, m_row, m_col++, value, format));
    }
    void Date(const LocalDateTime& w, lxw_format* format)
    {
        // A spreadsheet keeps a date as a plain number and only the format makes it read as one,
        // which is why the format has no default here as it has for text and numbers.
        lxw_datetime when { w.year, w.month, w.day, w.hour, w.minute, static_cast<double>(w.second) };
        Check(worksheet_write_datetime(m_sheet, m_row, m_col++, &when, format));
    }
    // Writes nothing but still uses up the column; without the step the later figures of the row
    // would slide under the wrong headers.
    void Blank() { ++m_col; }
    void TextOrBlank(const std::string& text)
    {
        if (text.empty())
            Blank();
        else
            Text(text);
    }

private:
    lxw_worksheet* m_sheet;
    lxw_row_t m_row = 0;
    lxw_col_t m_col = 0;
};

// The format belongs to the book and is freed with it, so callers keep the bare pointer only while
// the book lives.
lxw_format* NumberFormat(lxw_workbook* book, const char* pattern)
{
    lxw_format* format = workbook_add_format(book);
    if (format == nullptr)
        throw WorkbookError(LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_num_format(format, pattern);
    return format;
}

// A row a pupil: what the records say of the practice's facts.
void FluencyRows(lxw_workbook* book, const FluencySheet& fluency, const std::vector<ReportPupil>& pupils,
    double nameWidth, lxw_format* header, lxw_format* points, lxw_format* day)
{
    const char* const* f = kFluencyColumns;
    constexpr double kNumberWidth = 6;
    Sheet sheet(book, kFluencySheet,
        { { kNameWord, nameWidth }, { f[0], kNumberWidth }, { f[1], kNumberWidth }, { f[2], kNumberWidth },
            { f[3], kNumberWidth }, { f[4], kNumberWidth }, { f[5], kNumberWidth }, { f[6], 10 } },
        header);
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        // Paired by position, not by name. WriteWorkbook has already checked that both lists are
        // of one length.
        const PupilFluency& p = fluency.pupils[i];
        sheet.NewRow();
        sheet.Text(pupils[i].name);
        sheet.Number(p.score);
        sheet.Number(p.change, points);
        sheet.Number(p.Count(FactStage::Known));
        sheet.Number(p.Count(FactStage::Learning));
        sheet.Number(p.Count(FactStage::NotYet));
        sheet.Number(static_cast<double>(p.facts.size()));
        // The same day in each row, the one the fluency was figured for; the time is a midnight
        // that the day's format does not show.
        sheet.Date({ fluency.asOf.year, fluency.asOf.month, fluency.asOf.day, 0, 0, 0 }, day);
    }
}

// Copies the finished workbook over the path, whole or not at all.
void PutInPlace(const std::string& made, const std::string& path)
{
    InputFile in(made, std::numeric_limits<std::uint64_t>::max());
    if (in.GetState() != InputFile::State::Open)
        throw WorkbookError("作ったブックを読めません（" + UnreadableText(in) + "）");
    ReplaceFile(path, [&in](OutputFile& out) {
        // Copies 65536 bytes at a time, so the memory used does not grow with the workbook; a read
        // of 0 bytes ends the loop.
        std::vector<char> buffer(1 << 16);
        while (const std::size_t n = in.Read(buffer.data(), buffer.size()))
            out.Write({ buffer.data(), n });
    });
}

} // namespace

std::optional<WorkbookCounts> WriteWorkbook(const std::string& path, const ReportSource& source,
    const std::vector<PupilFigures>& rows, const RecordsProgress& progress)
{
    // The rows, the pupils and the fluency are matched by index below, so unequal lengths would
    // read past an end or give a pupil another's figures. For a single pupil's folder the rows are
    // not used and not checked.
    if (source.ofClass && rows.size() != source.pupils.size())
        throw std::invalid_argument("a row of figures for each pupil of the class");
    if (source.fluency != nullptr && source.fluency->pupils.size() != source.pupils.size())
        throw std::invalid_argument("the practice's fluency of each pupil");
    // Declared before the book and so destroyed after it: the library keeps its working files in
    // this folder while the book lives.
    const std::unique_ptr<ScratchFolder> scratch = MakeScratchFolder();
    const std::string made = InFolder(scratch->Path(), "book.xlsx");
    // Row by row to the scratch folder, so that memory stays flat however long the records are.
    std::string scratchPath = scratch->Path(); // the library takes it as char*
    // In order: constant memory on, the folder for the library's temporary files, and ZIP64 off.
    lxw_workbook_options options { LXW_TRUE, scratchPath.data(), LXW_FALSE };
    std::unique_ptr<lxw_workbook, FreeWorkbook> book(workbook_new_opt(made.c_str(), &options));
    if (book == nullptr)
        throw WorkbookError(LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));

    lxw_format* header = workbook_add_format(book.get());
    if (header == nullptr)
        throw WorkbookError(LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(header);
    lxw_format* date = NumberFormat(book.get(), "yyyy/mm/dd hh:mm:ss");
    lxw_format* minute = NumberFormat(book.get(), "yyyy/mm/dd hh:mm");
    lxw_format* day = NumberFormat(book.get(), "yyyy/mm/dd");
    lxw_format* percent = NumberFormat(book.get(), "0%");
    lxw_format* seconds = NumberFormat(book.get(), "0.0");
    // The three parts are for numbers above zero, below zero and zero: 5 shows as +5, -5 as -5,
    // and 0 without a sign.
    lxw_format* points = NumberFormat(book.get(), "+0;-0;0");
    // The problem and the mark in the middle of their cells, clear of the number to their left.
    lxw_format* centred = workbook_add_format(book.get());
    if (centred == nullptr)
        throw WorkbookError(LibraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_align(centred, LXW_ALIGN_CENTER);

    // Both are needed before the first row: the width is set as each sheet is made, and the total
    // goes with every call of progress.
    double nameWidth = 0;
    std::size_t total = 0;
    for (const ReportPupil& pupil : source.pupils) {
        nameWidth = std::max(nameWidth, TextWidth(pupil.name));
        total += pupil.runs.size();
    }
    constexpr double kDateWidth = 19; // 2024/03/09 14:05:07
    constexpr double kNumberWidth = 6;
    const FluencySheet* fluency = source.fluency.get();
    if (source.ofClass) {
        const char* const* pupil = kPupilColumns;
        std::vector<Column> columns { { pupil[kName], nameWidth }, { pupil[kRuns], kNumberWidth },
            { pupil[kProblems], kNumberWidth }, { pupil[kLastRun], 16 }, { pupil[kPercent], kNumberWidth },
            { pupil[kTrend], kNumberWidth }, { pupil[kMedian], kNumberWidth } };
        // The score where the practice is offered, among the figures, as the class table has it.
        if (fluency != nullptr)
            columns.push_back({ pupil[kScore], kNumberWidth });
        // The score, if any, has to be in place before these two go on the end. The rows below
        // test fluency at the same point, and the two must change together.
        columns.insert(columns.end(), { { pupil[kMissed], 16 }, { pupil[kPupilNote], 24 } });
        Sheet sheet(book.get(), kClassSheet, columns, header);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PupilFigures& f = rows[i];
            sheet.NewRow();
            sheet.Text(source.pupils[i].name);
            sheet.Number(f.runs);
            sheet.Number(f.summary.answered);
            if (f.lastRun)
                sheet.Date(*f.lastRun, minute);
            else
                sheet.Blank();
            // The cell holds a fraction that the format shows as a percentage: 85 is written as
            // 0.85 and reads 85%. With nothing answered it stays empty, as a 0 would read as all
            // wrong and would pull down an average taken over the column.
            if (f.summary.answered > 0)
                sheet.Number(f.summary.Percent() / 100.0, percent);
            else
                sheet.Blank();
            // A trend of 0 is a figure and shows as 0; an empty cell means there is no trend to
            // give.
            if (f.trendPoints)
                sheet.Number(*f.trendPoints, points);
            else
                sheet.Blank();
            // The median comes doubled, in tenths of a second, so that a half between two middle
            // times stays whole: 2.2 and 2.3 seconds give 22 + 23 = 45, and 45 / 20 = 2.25
            // seconds.
            if (f.summary.answered > 0)
                sheet.Number(static_cast<double>(f.summary.medianTenthsX2) / 20.0, seconds);
            else
                sheet.Blank();
            if (fluency != nullptr)
                sheet.Number(fluency->pupils[i].score);
            sheet.TextOrBlank(MostMissedText(f));
            sheet.TextOrBlank(FiguresNote(f));
        }
    }
    if (fluency != nullptr)
        FluencyRows(book.get(), *fluency, source.pupils, nameWidth, header, points, day);
    const char* const* run = kRunColumns;
    // Sheets stand in the book in the order they are made, so this one and the next follow the
    // class and fluency sheets. Both stay open through the loop below, each with its own row, as
    // one run adds a row here and a row for each of its problems there.
    Sheet runs(book.get(), kRunsSheet,
        { { kNameWord, nameWidth }, { run[0], kDateWidth }, { run[1], kNumberWidth }, { run[2], kNumberWidth },
            { run[3], kNumberWidth }, { run[4], kNumberWidth }, { run[5], kNumberWidth }, { run[6], 40 } },
        header);
    const NotationText* result = kResultsColumns;
    Sheet answers(book.get(), kAnswersSheet,
        { { kNameWord, nameWidth }, { run[0], kDateWidth }, { result[0].kanji, kNumberWidth },
            { result[1].kanji, kNumberWidth }, { result[2].kanji, kNumberWidth }, { result[3].kanji, 2 },
            { result[4].kanji, kNumberWidth } },
        header);

    WorkbookCounts counts;
    counts.chosen = source.pupils.size();
    for (const ReportPupil& pupil : source.pupils) {
        if (!pupil.runs.empty())
            ++counts.pupils;
        // Oldest first, as a log reads.
        for (auto it = pupil.runs.rbegin(); it != pupil.runs.rend(); ++it) {
            // Asked before each run with the number already written, from 0 up. A cancel returns
            // from here, which frees the book, removes the scratch folder and leaves the path
            // alone.
            if (progress && !progress(counts.runs, total))
                return std::nullopt;
            const RunRecord& r = **it;
            ++counts.runs;
            runs.NewRow();
            runs.Text(pupil.name);
            runs.Date(r.when, date);
            if (!Counts(r)) {
                ++counts.uncounted;
                // The name and the date fill columns 0 and 1; the five blanks pass columns 2 to 6,
                // so the reason lands in column 7, the wide one. The continue then keeps the run's
                // answers out of the other sheet.
                for (int c = 0; c < 5; ++c)
                    runs.Blank();
                runs.Text(RunNote(r));
                continue;
            }
            // Summarised as a list of one run, so these figures are that run's own and not the
            // pupil's.
            const RunSummary s = Summarise({ &r });
            runs.Number(s.answered);
            runs.Number(s.firstTry);
            if (s.answered > 0) {
                runs.Number(s.Percent() / 100.0, percent);
                runs.Number(static_cast<double>(s.medianTenthsX2) / 20.0, seconds);
            } else {
                runs.Blank();
                runs.Blank();
            }
            // Written even where nothing was answered, unlike the two before it. Tenths become
            // seconds: 1234 gives 123.4. The last column is left empty for a run that counts.
            runs.Number(static_cast<double>(s.totalTenths) / 10.0, seconds);

            for (std::size_t i = 0; i < r.answers.size(); ++i) {
                const RecordedAnswer& a = r.answers[i];
                ++counts.answers;
                answers.NewRow();
                answers.Text(pupil.name);
                answers.Date(r.when, date);
                // Numbered from 1 afresh in each run, in the order the run holds its answers.
                answers.Number(static_cast<double>(i + 1));
                answers.Text(FactText(a.fact), centred); // text, never a formula, a date or a number
                answers.Number(FactAnswer(a.fact));
                answers.Text(std::string(a.firstTry ? kFirstTryMark : kMissedMark), centred);
                answers.Number(a.tenths / 10.0, seconds);
            }
        }
    }
    // The last chance to cancel, with all the rows written but the path still untouched; from here
    // on progress is not asked again.
    if (progress && !progress(total, total))
        return std::nullopt;

    // The pointer is released before the call because closing frees the book on failure too, and
    // the unique_ptr would free it a second time. Closing is what puts the .xlsx together, so
    // trouble with the temporary folder may first show here. The Sheet objects above point to
    // freed worksheets from now on.
    const lxw_error closed = workbook_close(book.release()); // frees the workbook, whatever it says
    Check(closed);
    // Comes after the close, which completes the file, and before the return, which removes the
    // scratch folder along with it.
    PutInPlace(made, path);
    return counts;
}

std::string WorkbookCountsText(const WorkbookCounts& counts)
{
    std::string text = PupilsText(counts.chosen, counts.pupils) + "、記録 " + std::to_string(counts.runs) + " 回";
    // The uncounted runs are part of the number before them, not on top of it: 12 runs of which 2
    // cannot be counted read as 12, with the 2 in brackets.
    if (counts.uncounted > 0)
        text += "（数えられない記録 " + std::to_string(counts.uncounted) + " 回を含む）";
    return text + "、問題 " + std::to_string(counts.answers) + " 問";
}
