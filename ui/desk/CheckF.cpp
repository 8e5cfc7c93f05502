/*
 * Checks a problem file and lists its lines with a mark, a number, the text and a verdict.
 * ShowAbove and the choose button both lead to CheckFile, which empties the table and starts a
 * background job; when the job ends, its callback hands the collected lines to CheckModel and
 * writes the summary. MarkedText paints the text column straight from the model's lines, since the
 * marks are not among the roles that data() answers. The hooks at the end let tests read the same
 * model.
 */
#include "ui/desk/CheckF.h"

#include "engine/records/DeskWords.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>

#include <limits>

namespace {

// The colour of a skipped line's row; its mark says the same without colour.
const QColor kSkippedBackground(255, 214, 153);

// In the order of the columns in CheckModel::Text; a new column needs a change here, there, in
// columnCount and in the places that name a column by number.
const char* const kHeaders[] = { "印", "行", "内容", "判定" };

// The characters a line's hints are about stand boxed in red: a full-width digit looks like a digit
// and a trailing blank like nothing at all.
const QColor kMarkFill(200, 0, 0);

} // namespace

// Takes the background because a box may lie on a plain row, a selected one or the orange of a
// skipped one, and one fixed red would not stand out on all of them.
QColor CheckMarkFill(const QColor& background) { return KeepContrast(kMarkFill, background, kGraphicsContrast); }

// The lines of a check, listed without a widget per cell: a check lists up to 10,000 lines.
class CheckModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole list; an empty one clears the table. The reset calls must enclose the
    // change, so that the view drops its old indexes and asks for the row count again.
    void SetLines(std::vector<CheckedLine> lines)
    {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    void SetHeaders(const QStringList& headers)
    {
        m_headers = headers;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    // The row is not checked: it must lie from 0 to rowCount() - 1. The reference holds until the
    // next SetLines.
    const CheckedLine& Line(int row) const { return m_lines[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table's cells have no children, so a valid parent has no rows; the same goes for the
        // columns.
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const CheckedLine& line = Line(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return Text(line, index.column());
        case Qt::ToolTipRole:
            // Only the text and the verdict have a tooltip: they are the long columns, which the
            // window's width may cut.
            return index.column() >= 2 ? Text(line, index.column()) : QVariant();
        case Qt::BackgroundRole:
            return line.skipped ? QVariant(kSkippedBackground) : QVariant();
        case Qt::ForegroundRole:
            // The orange is the same in a light or a dark theme, so the ink on it is fixed too; a
            // dark theme's pale text would be hard to read there.
            return line.skipped ? QVariant(QColor(Qt::black)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() < 2 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Until SetHeaders has run the list is empty, and the section falls through to Qt's
        // default header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
            return m_headers[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Static and free of roles, so that data() and the test hooks take a cell's text from one
    // place.
    static QString Text(const CheckedLine& line, int column)
    {
        switch (column) {
        case 0:
            return FromStd(line.mark);
        case 1:
            return QString::number(line.number);
        case 2:
            return FromStd(line.text);
        default:
            return FromStd(line.verdict);
        }
    }

private:
    std::vector<CheckedLine> m_lines;
    QStringList m_headers;
};

// The line's text with its marks (CheckedLine::marks): each marked character on a box of the mark's
// colour, in the ink that reads best on it.
class MarkedText : public QStyledItemDelegate {
public:
    MarkedText(const CheckModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CheckedLine& line = m_model->Line(index.row());
        // A line without marks needs nothing special and is left to Qt's own painting.
        if (line.marks.empty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // The text is kept aside and emptied in the copy, so the style draws the background, the
        // selection and the focus, and the marked text goes on top without being drawn twice.
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view); // all but the text
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group
            = (item.state & QStyle::State_Active) != 0 ? QPalette::Active : QPalette::Inactive;
        // Follows what the style has just painted under the text: the selection first, then the
        // row's own colour, then the table's base. The box's colour is worked out against this.
        const QColor background = selected                ? item.palette.color(group, QPalette::Highlight)
            : item.backgroundBrush.style() != Qt::NoBrush ? item.backgroundBrush.color()
                                                          : item.palette.color(group, QPalette::Base);
        const QColor fill = CheckMarkFill(background);
        // White or black, whichever contrasts more with the box; white when they are equal.
        const QColor ink
            = ContrastRatio(Qt::white, fill) >= ContrastRatio(Qt::black, fill) ? QColor(Qt::white) : QColor(Qt::black);
        QTextCharFormat mark;
        mark.setBackground(fill);
        mark.setForeground(ink);
        QList<QTextLayout::FormatRange> formats;
        for (const TextSpan& span : line.marks) {
            // The spans count bytes of UTF-8, the layout counts UTF-16 units, so each end is
            // converted by decoding the text before it. In "1２" the full-width digit is bytes 1 to
            // 4: at(1) is 1 and at(4) is 2, which gives a range from 1 of length 1. A span must
            // not end inside a character.
            const auto at = [&line](std::size_t bytes) {
                return static_cast<int>(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(bytes)).size());
            };
            formats.append({ at(span.begin), at(span.end) - at(span.begin), mark });
        }
        QTextLayout layout(text, item.font);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        // Wider than a line's text gets, so nothing wraps out of the single line created; the clip
        // below cuts what the cell cannot hold.
        first.setLineWidth(std::numeric_limits<int>::max() / 4);
        layout.endLayout();
        // The inset that Qt's common style gives an item's text, so that marked and unmarked lines
        // begin at the same place.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect area
            = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).adjusted(margin, 0, -margin, 0);
        // The view paints the other cells with the same painter, so the clip and the pen must be
        // put back.
        painter->save();
        painter->setClipRect(area);
        painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - first.height()) / 2));
        painter->restore();
    }

private:
    const CheckModel* m_model;
};

TCheckForm::TCheckForm()
    : m_model(new CheckModel(this))
    , m_job(new BackgroundJob(this))
{
    QWidget* contents = MakeTeacherWindow(this, "CheckForm", 760, 520);
    setWindowTitle(QString::fromUtf8(kProblemFileWord) + QStringLiteral("のチェック"));

    FileLabel = new QLabel(this);
    FileLabel->setObjectName("FileLabel");
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChooseButton = new QPushButton(QStringLiteral("ほかのファイルを選ぶ(&O)..."), this);
    ChooseButton->setObjectName("ChooseButton");
    connect(ChooseButton, &QPushButton::clicked, this, &TCheckForm::ChooseButtonClick);
    // SummaryLabel is made further down; the lambda reads the member when the job fails, by which
    // time it is set.
    connect(
        m_job, &BackgroundJob::failed, this, [this] { SummaryLabel->setText(QStringLiteral("読み込めませんでした")); });

    LineList = new QTableView(this);
    LineList->setObjectName("LineList");
    LineList->setModel(m_model);
    LineList->setFont(ProgramFont(14));
    LineList->verticalHeader()->hide();
    LineList->verticalHeader()->setDefaultSectionSize(20);
    LineList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LineList->setWordWrap(false);
    LineList->horizontalHeader()->setStretchLastSection(true);
    // The view does not own its delegates, so the table is given as the parent that deletes this
    // one.
    LineList->setItemDelegateForColumn(2, new MarkedText(m_model, LineList));
    // Tab goes on to the next control, as everywhere else; the arrow keys move within the table.
    LineList->setTabKeyNavigation(false);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
    SummaryLabel->setFont(ProgramFont(16));
    CloseButton = new QPushButton(QString::fromUtf8(kCloseWord) + QStringLiteral("(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(FileLabel, 1);
    top->addWidget(ChooseButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SummaryLabel, 1);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(contents);
    layout->addLayout(top);
    layout->addWidget(LineList, 1);
    layout->addLayout(bottom);
    m_model->SetHeaders(WordsOf(kHeaders));
}

void TCheckForm::ShowAbove(const QWidget* owner, const QString& path, const OpenDialogSetup& choose)
{
    // Kept for the choose button, which opens its dialog with the same setup.
    m_choose = choose;
    // Shown before the check starts, so that a long file is read with the window already open.
    ShowModeless(this, owner, m_placed, [] { return QPoint(120, 80); });
    CheckFile(path);
}

void TCheckForm::ChooseButtonClick()
{
    // A dialog left without a choice gives no path, and the check on show stays as it is.
    if (const auto path = RunOpenDialog(this, m_choose))
        CheckFile(*path);
}

void TCheckForm::CheckFile(const QString& path)
{
    FileLabel->setText(path);
    SummaryLabel->setText(QStringLiteral("読んでいます..."));
    // The old lines go at once, so that they never stand under the new file's name, even when the
    // reading fails.
    m_model->SetLines({});
    // The work owns what it fills until the window takes it.
    struct Result {
        CheckCollector collector;
        // Starts as Cancelled, so a result that the work has not filled is not taken for a file
        // that was read.
        ScanResult scan { ScanOutcome::Cancelled, {} };
    };
    auto result = std::make_shared<Result>();
    const std::string file = ToStd(path);
    // Both functions hold the shared result, which therefore lives as long as either needs it. The
    // work touches only the result and its own copy of the path; the labels and the table are left
    // to the second function.
    m_job->Start(
        QStringLiteral("問題ファイルを読んでいます..."),
        [result, file](const BackgroundJob::Progress& progress) {
            result->scan = ScanProblemFile(file, result->collector, false, progress);
        },
        [this, result, path] {
            const CheckTally& tally = result->collector.Tally();
            QString summary = FromStd(CheckSummary(result->scan, tally));
            // A file that was not read leaves the table empty, as cleared above; the summary
            // carries the reason.
            if (result->scan.outcome != ScanOutcome::Read) {
                qCInfo(lcFiles).noquote() << "problem file not checked:" << path << FromStd(result->scan.why);
                SummaryLabel->setText(summary);
                return;
            }
            // The tally counts all lines, the collector keeps the first ones: with 10,000 kept of
            // 12,000 the summary ends with both numbers.
            if (result->collector.Cut())
                summary += QStringLiteral("（最初の %1 行を表示。全部で %2 行）")
                               .arg(result->collector.Lines().size())
                               .arg(tally.lines);
            SummaryLabel->setText(summary);
            m_model->SetLines(result->collector.Lines());
            LineList->resizeColumnToContents(0);
            LineList->resizeColumnToContents(1);
            LineList->resizeColumnToContents(2);
            // Fitted to the new lines first, then limited: a width of 400 becomes 260, one of 180
            // stays. The last column stretches over the rest.
            LineList->setColumnWidth(2, std::min(LineList->columnWidth(2), 260)); // the verdict needs the room
        });
}

void TCheckForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that PressFocusedButton does not take go on to QDialog, which handles Escape among
    // others.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

namespace TestHooks {
int LineCount(const TCheckForm& window) { return window.m_model->rowCount(); }
QStringList LineTexts(const TCheckForm& window, int row)
{
    QStringList texts;
    for (int column = 0; column < 4; ++column)
        texts << CheckModel::Text(window.m_model->Line(row), column);
    return texts;
}
// True only when the row has both the colour and a mark, since a skipped line must be recognisable
// without colour as well.
bool LineStandsOut(const TCheckForm& window, int row)
{
    const QModelIndex index = window.m_model->index(row, 0);
    return window.m_model->data(index, Qt::BackgroundRole).value<QColor>() == kSkippedBackground
        && !window.m_model->data(index, Qt::DisplayRole).toString().isEmpty();
}
// CheckFile returns before the lines are in the table, so a test waits for this to turn false
// before it reads them.
bool Checking(const TCheckForm& window) { return window.m_job->Running(); }
}
