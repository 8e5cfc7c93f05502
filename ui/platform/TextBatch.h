#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

// Many short texts in one font, such as a grid's marks and numbers: each different text is laid out
// once, and the glyphs of one ink go to the painter together as one run. A page of grids drawn text
// by text cost several times more on paper, where every text becomes an object of its own.
class TextBatch {
public:
    // Laid out in `font` for `device` (the painter's, so that the glyphs fit where they are drawn).
    TextBatch(const QFont& font, QPaintDevice* device);

    // The text within `rect` as QPainter::drawText(rect, alignment, text) places one line of it
    // (Qt::AlignLeft, AlignRight or AlignHCenter with AlignTop, AlignBottom or AlignVCenter).
    void Add(const QRectF& rect, int alignment, const QString& text, const QColor& ink);
    // Draws what was added, over what the painter drew before, and starts afresh.
    void Draw(QPainter& painter);

private:
    struct Laid {
        QList<QGlyphRun> runs;
        qreal width = 0;
        qreal height = 0;
    };
    struct Group {
        QRgb ink;
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    const Laid& LaidOut(const QString& text);

    QFont m_font;
    QPaintDevice* m_device;
    QHash<QString, Laid> m_laid;
    std::vector<Group> m_groups;
};
