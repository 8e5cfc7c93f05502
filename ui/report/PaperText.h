#pragma once

// The report's fonts and words. A page is laid out in points (1/72 inch), whatever the device's
// resolution; a font's pixel size counts in points too, since the painter's scale applies to text as
// to lines.

#include "engine/base/Notation.h"
#include "ui/platform/GuiPlatform.h"

#include <QFont>
#include <QString>

inline QFont PaperFont(int points, bool bold = false)
{
    QFont font = ProgramFont(points);
    font.setBold(bold);
    return font;
}

inline QString In(const NotationText& text, bool kanji) { return QString::fromUtf8(text.In(kanji)); }
