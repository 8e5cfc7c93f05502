#include "ui/pupil/ProgressCell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// A plain widget is read as an empty pane; the cell is a text, and its text is what it shows.
class ProgressCellText : public QAccessibleWidget {
public:
    explicit ProgressCellText(ProgressCell* cell)
        : QAccessibleWidget(cell, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const ProgressCell*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ProgressCellAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ProgressCell::staticMetaObject.className()) && object->isWidgetType())
        return new ProgressCellText(static_cast<ProgressCell*>(object));
    return nullptr;
}

// The word above the number, at half its size.
QFont Smaller(QFont font)
{
    font.setPixelSize(std::max(1, font.pixelSize() / 2));
    return font;
}

} // namespace

ProgressCell::ProgressCell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("ProgressCell");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    [[maybe_unused]] static const bool readAsText = (QAccessible::installFactory(ProgressCellAccessible), true);
}

void ProgressCell::SetText(const QString& text)
{
    if (text == m_text)
        return; // a screen reader would say it again
    m_text = text;
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ProgressCell::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const qsizetype space = m_text.indexOf(u' ');
    const QString word = space < 0 ? QString() : m_text.left(space);
    const QString value = space < 0 ? m_text : m_text.mid(space + 1);

    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = rect().adjusted(2, 2, -2, -2);
    QFont big = font();
    // The number as large as the keys' digits, but within the cell with the word above it.
    int pixels = std::max(1, font().pixelSize());
    for (;; --pixels) {
        big.setPixelSize(pixels);
        const QFontMetrics m(big);
        const int wordHeight = word.isEmpty() ? 0 : QFontMetrics(Smaller(big)).height();
        if (pixels <= 6 || (m.horizontalAdvance(value) <= area.width() && m.height() + wordHeight <= area.height()))
            break;
    }
    const QFont small = Smaller(big);
    const int wordHeight = word.isEmpty() ? 0 : QFontMetrics(small).height();
    const int total = wordHeight + QFontMetrics(big).height();
    const int top = area.top() + (area.height() - total) / 2;
    if (!word.isEmpty()) {
        painter.setFont(small);
        painter.drawText(QRect(area.left(), top, area.width(), wordHeight), Qt::AlignCenter, word);
    }
    painter.setFont(big);
    painter.drawText(QRect(area.left(), top + wordHeight, area.width(), total - wordHeight), Qt::AlignCenter, value);
}
