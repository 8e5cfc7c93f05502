/*
 * Draws many short texts by gathering their glyphs into a few runs. Each text is laid out at its
 * own origin and kept, moved to its place within the rectangle as it is added, and its glyphs join
 * the group of the same colour and raw font. Drawing paints one run a group and empties the
 * groups, while the layouts stay for the next batch.
 */
#include "ui/platform/TextBatch.h"

#include <QPainter>
#include <QTextLayout>

TextBatch::TextBatch(const QFont& font, QPaintDevice* device)
    : m_font(font)
    , m_device(device)
{
}

// The reference points into the hash and holds only until the next insertion, so Add is done with
// it before another text is laid out.
const TextBatch::Laid& TextBatch::LaidOut(const QString& text)
{
    auto laid = m_laid.find(text);
    if (laid == m_laid.end()) {
        QTextLayout layout(text, m_font, m_device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        laid = m_laid.insert(text, { layout.glyphRuns(), line.naturalTextWidth(), line.height() });
    }
    return *laid;
}

void TextBatch::Add(const QRectF& rect, int alignment, const QString& text, const QColor& ink)
{
    const Laid& laid = LaidOut(text);
    // A text 20 wide in a rectangle 50 wide from x = 100 starts at 130 aligned right, at 115
    // centred and at 100 otherwise.
    const qreal x = (alignment & Qt::AlignRight) != 0 ? rect.right() - laid.width
        : (alignment & Qt::AlignHCenter) != 0         ? rect.x() + (rect.width() - laid.width) / 2
                                                      : rect.x();
    const qreal y = (alignment & Qt::AlignBottom) != 0 ? rect.bottom() - laid.height
        : (alignment & Qt::AlignVCenter) != 0          ? rect.y() + (rect.height() - laid.height) / 2
                                                       : rect.y();
    // One text can give several runs, as characters the font lacks come from another font; hence
    // the raw font is part of the group's key.
    for (const QGlyphRun& run : laid.runs) {
        const QRawFont font = run.rawFont();
        auto group = std::find_if(
            m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.ink == ink.rgba() && g.font == font; });
        if (group == m_groups.end())
            group = m_groups.insert(m_groups.end(), { ink.rgba(), font, {}, {} });
        group->glyphs << run.glyphIndexes();
        for (const QPointF& at : run.positions())
            group->positions << at + QPointF(x, y);
    }
}

void TextBatch::Draw(QPainter& painter)
{
    for (const Group& group : m_groups) {
        QGlyphRun run;
        run.setRawFont(group.font);
        run.setGlyphIndexes(group.glyphs);
        run.setPositions(group.positions);
        painter.setPen(QColor::fromRgba(group.ink));
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    m_groups.clear();
}
