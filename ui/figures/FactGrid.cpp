/*
 * Shows a table of arithmetic facts as one widget whose cells can be reached by keys, mouse and
 * assistive tools. The cells' data and drawing are in m_picture; the setters fill it and pass its
 * answer to Changed, which repaints and, when told the table has grown, drops the accessible
 * cells. Keys and clicks meet in SetCurrent, which moves m_current, the cell that the focus frame,
 * the tip and the focus event follow. GridAccessible and CellAccessible read everything back from
 * the grid, and CellInterface makes the cells on demand and keeps their ids.
 */
#include "ui/figures/FactGrid.h"

#include "engine/base/Format.h"
#include "engine/records/FluencySheet.h"
#include "ui/platform/GuiPlatform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace {

// The formatter takes milliseconds: 52 tenths go in as 5200.
QString Seconds(std::int64_t tenths) { return FromStd(FormatTenthsFromMs(tenths * 100, System().DecimalSeparator())); }

QString Names(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << FromStd(name);
    return list.join(QStringLiteral("、"));
}

// A cell of a grid as assistive tools read it: a cell of a table, named by its fact and its mark,
// described by what a hover shows. It has no object of its own; the grid makes it once.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(FactGrid* grid, int left, int right)
        : m_grid(grid)
        , m_left(left)
        , m_right(right)
    {
    }
    // False once the grid is gone (the QPointer is null by then) or the cell lies outside its
    // extent. A tool may still hold such a cell, so text, rect and state ask this first.
    bool isValid() const override { return m_grid != nullptr && std::max(m_left, m_right) < m_grid->Extent(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid != nullptr ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Qt keeps one interface for a widget, so this is the same GridAccessible each time;
    // indexOfChild relies on that when it compares table() with itself.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_grid->CellName(m_left, m_right);
        if (t == QAccessible::Description)
            return m_grid->ToolTip(m_left, m_right);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_grid->CellRect(m_left, m_right);
        return { m_grid->mapToGlobal(cell.topLeft()), cell.size() };
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.readOnly = true;
        state.invisible = !isValid() || !m_grid->isVisible();
        state.focused = isValid() && m_grid->hasFocus() && m_grid->Current() == std::pair(m_left, m_right);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_right; }
    int rowIndex() const override { return m_left; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<FactGrid> m_grid;
    int m_left;
    int m_right;
};

// The grid as a table: a row for each first number, a column for each second, its cells the facts.
// A plain widget would be read as an empty pane.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(FactGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    FactGrid* Grid() const { return static_cast<FactGrid*>(widget()); }
    int Extent() const { return Grid()->Extent(); }

    int childCount() const override { return Extent() * Extent(); }
    QAccessibleInterface* child(int index) const override
    {
        // Children are counted row by row: with an extent of 10, index 23 is row 2, column 3. An
        // extent of 0 fails the range check before the division.
        return index < 0 || index >= childCount() ? nullptr : cellAt(index / Extent(), index % Extent());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // tableCellInterface is not const, hence the cast. A child that is no table cell, or is
        // another table's, gets -1; otherwise this undoes child: row 2, column 3 of 10 is 23
        // again.
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (cell == nullptr || cell->table() != this)
            return -1;
        return cell->rowIndex() * Extent() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Tools ask in screen coordinates. A point on no cell gives null.
        const QPoint at = Grid()->mapFromGlobal(QPoint(x, y));
        for (int left = 0; left < Extent(); ++left) {
            for (int right = 0; right < Extent(); ++right) {
                if (Grid()->CellRect(left, right).contains(at))
                    return cellAt(left, right);
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return Grid()->hasFocus() ? cellAt(Grid()->Current().first, Grid()->Current().second) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Grid()->Title() : QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Tools find the rows and columns only through this cast; the base class answers for the
        // rest.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Grid()->CellInterface(row, column); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return QString::number(column); }
    QString rowDescription(int row) const override { return QString::number(row); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Extent(); }
    int rowCount() const override { return Extent(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { }
};

QAccessibleInterface* FactGridAccessible(const QString& className, QObject* object)
{
    // Qt asks with the name of the object's class and then those of its base classes; null leaves
    // the object to other factories. The interface returned here is Qt's to delete.
    if (className == QLatin1String(FactGrid::staticMetaObject.className()) && object->isWidgetType())
        return new GridAccessible(static_cast<FactGrid*>(object));
    return nullptr;
}

} // namespace

FactGrid::FactGrid(char op, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_picture(op)
{
    setObjectName(name);
    setFont(ProgramFont(11));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A static's initializer runs once in the program, at the first grid, so the factory is
    // installed a single time.
    [[maybe_unused]] static const bool readAsTable = (QAccessible::installFactory(FactGridAccessible), true);
}

// The cells have no QObject whose end would make Qt delete them, so the grid has to.
FactGrid::~FactGrid() { ForgetCellInterfaces(); }

void FactGrid::Changed(bool grown)
{
    if (grown) {
        updateGeometry();
        // The cells are others now: the tools ask again.
        ForgetCellInterfaces();
        // Sent after the old cells are dropped, so that a tool asking again gets new ones. The old
        // ids could not be kept, as a cell's place in m_cellIds depends on the extent: place 7 is
        // (1, 2) in a table of 5 but (0, 7) in one of 10.
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        const int last = Extent() - 1;
        m_current = { std::min(m_current.first, last), std::min(m_current.second, last) };
    }
    update();
}

void FactGrid::ForgetCellInterfaces()
{
    for (const unsigned id : m_cellIds) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
    m_cellIds.clear();
}

QAccessibleInterface* FactGrid::CellInterface(int left, int right) const
{
    const int n = Extent();
    if (left < 0 || right < 0 || left >= n || right >= n)
        return nullptr;
    m_cellIds.resize(static_cast<std::size_t>(n * n), 0);
    unsigned& id = m_cellIds[static_cast<std::size_t>(left * n + right)];
    // An id of 0 marks a cell not asked for yet. Registering hands the new cell to Qt, which keeps
    // it until ForgetCellInterfaces deletes its id; later calls get the same object.
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new CellAccessible(const_cast<FactGrid*>(this), left, right));
    return QAccessible::accessibleInterface(id);
}

QString FactGrid::CellName(int left, int right) const
{
    const QString problem = FromStd(FactText({ m_picture.Op(), left, right }));
    const auto look = m_picture.LookOf(left, right);
    return look && !look->mark.isEmpty() ? problem + u' ' + look->mark : problem;
}

void FactGrid::SetCurrent(int left, int right)
{
    const int last = Extent() - 1;
    // Callers may pass a cell past the edge: in a table of 10, Right from (3, 9) asks for (3, 10),
    // which becomes (3, 9) again, so nothing happens. The table needs at least one row, or the
    // clamp's bounds would cross.
    const std::pair<int, int> to { std::clamp(left, 0, last), std::clamp(right, 0, last) };
    if (to == m_current)
        return;
    m_current = to;
    update();
    // Without the focus the cell is only remembered; focusInEvent tells it later.
    if (hasFocus())
        TellCurrent();
}

void FactGrid::TellCurrent()
{
    ShowCurrentTip();
    // Asked first, so that no cell interface is made when no tool listens. m_current has to lie
    // inside the table, as the event needs an interface.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(CellInterface(m_current.first, m_current.second), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void FactGrid::ShowCurrentTip()
{
    const auto [left, right] = m_current;
    const QRect cell = CellRect(left, right);
    // Given the cell's rectangle, Qt hides the tip once the mouse moves out of it.
    QToolTip::showText(mapToGlobal(cell.bottomLeft() + QPoint(0, 2)), ToolTip(left, right), this, cell);
}

void FactGrid::keyReleaseEvent(QKeyEvent* event)
{
    // A tip goes at every key, its release too: the cell's words come back once the key is up.
    QWidget::keyReleaseEvent(event);
    // A held key repeats its releases too; only the real one brings the tip back.
    if (hasFocus() && !event->isAutoRepeat())
        ShowCurrentTip();
}

void FactGrid::keyPressEvent(QKeyEvent* event)
{
    // Copies, not references: m_current must keep its value until SetCurrent compares it with the
    // new cell. The second number is the column, so Left and Right change `right`.
    auto [left, right] = m_current;
    const int last = Extent() - 1;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Left:
        --right;
        break;
    case Qt::Key_Right:
        ++right;
        break;
    case Qt::Key_Up:
        --left;
        break;
    case Qt::Key_Down:
        ++left;
        break;
    case Qt::Key_Home:
        right = 0;
        left = ctrl ? 0 : left;
        break;
    case Qt::Key_End:
        right = last;
        left = ctrl ? last : left;
        break;
    case Qt::Key_Space: // the words again, once the tip has gone
        TellCurrent();
        return;
    default:
        // Keys not used here go on to the parent, so the window's own keys still work.
        QWidget::keyPressEvent(event);
        return;
    }
    SetCurrent(left, right);
}

void FactGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    // Qt reports the focus on the widget as a whole; this names the cell within it.
    TellCurrent();
}

void FactGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    QToolTip::hideText();
}

void FactGrid::mousePressEvent(QMouseEvent* event)
{
    if (const auto cell = m_picture.CellAt(event->position().toPoint()))
        SetCurrent(cell->first, cell->second);
    QWidget::mousePressEvent(event);
}

void FactGrid::SetCells(const std::map<Fact, FactCell>& cells) { Changed(m_picture.SetCells(cells)); }

void FactGrid::SetClassCells(const std::map<Fact, ClassFactCell>& cells) { Changed(m_picture.SetClassCells(cells)); }

void FactGrid::SetFluency(const std::vector<FactProgress>& facts) { Changed(m_picture.SetFluency(facts)); }

void FactGrid::SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils)
{
    Changed(m_picture.SetClassFluency(facts, pupils));
}

void FactGrid::SetTitle(const QString& title)
{
    m_title = title;
    m_picture.SetTitle(title);
    update();
}

QString FactGrid::ToolTip(int left, int right) const
{
    const QString problem = FromStd(FactText({ m_picture.Op(), left, right }));
    // Asked before OfClass, since a grid of a class's fluency is both; FluencyToolTip tells class
    // and pupil apart itself.
    if (m_picture.OfFluency())
        return problem + FluencyToolTip(left, right);
    if (m_picture.OfClass()) {
        const ClassFactCell* cell = m_picture.ClassCell(left, right);
        if (cell == nullptr)
            return problem + QStringLiteral("：まだだれにも出ていません");
        if (cell->Count() == 0)
            return problem + QStringLiteral("：出た %1 人はみな1回で正解").arg(cell->asked);
        QString text = problem + QStringLiteral("：出た %1 人のうち %2 人").arg(cell->asked).arg(cell->Count());
        // Names are appended, not passed through arg, so a % in a name stays as it is.
        if (!cell->missed.empty())
            text += QStringLiteral("\nまちがえた：") + Names(cell->missed);
        if (!cell->slow.empty())
            text += QStringLiteral("\n時間がかかった：") + Names(cell->slow);
        return text;
    }
    const FactCell* cell = m_picture.Cell(left, right);
    if (cell == nullptr)
        return problem + QStringLiteral("：まだ出ていません");
    // The slow ones are among those right at the first try and are not taken off: 8 asked, 2
    // missed and 3 slow read as 6 right, 3 of them slow.
    const int firstTry = cell->asked - cell->missed;
    // Half of `asked` is added so that the whole-number division rounds to the nearest tenth: 90
    // tenths over 4 times is (90 + 2) / 4 = 23, shown as 2.3 s. `asked` has to be above 0.
    return problem
        + QStringLiteral(
            "：%1 回（1回で正解 %2、うち時間がかかった %3、まちがえた %4）\n平均 %5 秒、いちばん長い %6 秒")
              .arg(cell->asked)
              .arg(firstTry)
              .arg(cell->slow)
              .arg(cell->missed)
              .arg(Seconds((cell->totalTenths + cell->asked / 2) / cell->asked))
              .arg(Seconds(cell->longestTenths));
}

// The words start with the colon, since ToolTip has already put the fact in front.
QString FactGrid::FluencyToolTip(int left, int right) const
{
    if (m_picture.OfClass()) {
        const ClassFactFluency* cell = m_picture.ClassFluencyCell(left, right);
        if (cell == nullptr)
            return QStringLiteral("：練習する問題にありません");
        return QStringLiteral("：覚えた %1 人、練習中 %2 人、まだ %3 人")
            .arg(cell->known)
            .arg(cell->learning)
            .arg(cell->notYet);
    }
    const FactProgress* cell = m_picture.FluencyCell(left, right);
    if (cell == nullptr)
        return QStringLiteral("：練習する問題にありません");
    if (cell->stage == FactStage::NotYet)
        return QStringLiteral("：まだ出ていません");
    // knownSince is read only for a Known fact, which therefore must have it set.
    const QString stage = cell->stage == FactStage::Known
        ? QStringLiteral("覚えた（%1 から）").arg(FromStd(ShortDayText(*cell->knownSince)))
        : QStringLiteral("練習中");
    // Chained arg calls fill the lowest number left, so `stage` must hold no open %1 of its own;
    // its date is already in.
    return QStringLiteral("：%1\n%2 回（すらすら %3、時間がかかった %4、まちがえた %5）、次は %6")
        .arg(stage)
        .arg(cell->asked)
        .arg(cell->fluent)
        .arg(cell->slow)
        .arg(cell->missed)
        .arg(FromStd(ShortDayText(cell->due)));
}

// Hint and minimum are the same, so a layout does not squeeze the grid below its picture.
QSize FactGrid::sizeHint() const { return m_picture.Size(); }

QSize FactGrid::minimumSizeHint() const { return m_picture.Size(); }

QRect FactGrid::CellRect(int left, int right) const { return FactGridPicture::CellRect(left, right); }

void FactGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_picture.Paint(painter, palette());
    if (!hasFocus())
        return;
    // The cell with the focus in a frame of the text's colour around one of the window's, so that it
    // shows on a cell of any colour.
    const QRect cell = CellRect(m_current.first, m_current.second);
    // Without NoBrush the frames could be filled and cover the mark. The outer pen is 2 wide, so
    // the inner frame lies 2 pixels in.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.drawRect(cell.adjusted(0, 0, 0, 0));
    painter.setPen(QPen(palette().color(QPalette::Window), 1));
    painter.drawRect(cell.adjusted(2, 2, -2, -2));
}

bool FactGrid::event(QEvent* event)
{
    // Handled here because the base class knows only one tip for the whole widget. Returning true
    // below keeps the event from it, between the cells as well.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const auto cell = m_picture.CellAt(help->pos()))
        QToolTip::showText(
            help->globalPos(), ToolTip(cell->first, cell->second), this, CellRect(cell->first, cell->second));
    else
        QToolTip::hideText();
    return true;
}

namespace TestHooks {
int Extent(const FactGrid& grid) { return grid.m_picture.Extent(); }
QString Mark(const FactGrid& grid, int left, int right)
{
    const auto look = grid.m_picture.LookOf(left, right);
    return look ? look->mark : QString();
}
QColor Colour(const FactGrid& grid, int left, int right)
{
    // A fact without a look has the not-asked colour of the grid's palette; Mark gives an empty
    // string for it.
    const auto look = grid.m_picture.LookOf(left, right);
    return look ? look->fill : FactGridPicture::NotAskedColour(grid.palette());
}
}
