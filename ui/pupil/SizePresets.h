#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>
#include <array>

// The main window's three size presets as data, one field a number of the designed table, so that
// each can be read against it. Positions are relative to the client area; the window's size is its
// outer size; fonts are in points.
struct SizePreset {
    QSize window;
    QSize key; // all eleven number keys; Start and Stop take the keys' height
    std::array<int, 3> columns; // lefts of the key columns
    std::array<int, 4> rows; // tops of the key rows
    int keyPoints;
    struct StartStop {
        int width, startLeft, stopLeft, top, points;
    } startStop;
    struct Labels { // Label1 and Label3 (headings), or Label2 and Label4 (problem and judgement)
        int width, height, left;
        std::array<int, 2> tops;
        int points;
    } headings, texts;
};

// Columns that each start a gap's width right of the previous column's right edge.
constexpr std::array<int, 3> ColumnsSpaced(int first, int keyWidth, int gap)
{
    return { first, first + keyWidth + gap, first + 2 * (keyWidth + gap) };
}

// clang-format off
constexpr SizePreset kLarge {
    .window = { 1004, 580 }, .key = { 200, 100 },
    .columns = ColumnsSpaced(352, 200, 10), .rows = { 8, 124, 240, 366 }, .keyPoints = 24,
    .startStop = { .width = 153, .startLeft = 16, .stopLeft = 184, .top = 366, .points = 32 },
    .headings = { .width = 100, .height = 27, .left = 8, .tops = { 8, 160 }, .points = 20 },
    .texts = { .width = 176, .height = 64, .left = 16, .tops = { 48, 200 }, .points = 48 },
};
constexpr SizePreset kStandard {
    .window = { 640, 460 }, .key = { 80, 85 },
    .columns = { 352, 448, 536 }, .rows = { 8, 104, 200, 296 }, .keyPoints = 24,
    .startStop = { .width = 153, .startLeft = 16, .stopLeft = 184, .top = 296, .points = 28 },
    .headings = { .width = 100, .height = 27, .left = 8, .tops = { 8, 160 }, .points = 20 },
    .texts = { .width = 176, .height = 64, .left = 16, .tops = { 48, 200 }, .points = 48 },
};
constexpr SizePreset kSmall {
    .window = { 320, 260 }, .key = { 40, 32 },
    .columns = { 176, 224, 268 }, .rows = { 4, 52, 100, 140 }, .keyPoints = 12,
    .startStop = { .width = 76, .startLeft = 8, .stopLeft = 92, .top = 150, .points = 16 },
    .headings = { .width = 50, .height = 13, .left = 4, .tops = { 4, 80 }, .points = 10 },
    .texts = { .width = 88, .height = 32, .left = 8, .tops = { 24, 100 }, .points = 24 },
};
// clang-format on

// Where a key stands in the grid of three columns and four rows: keys 1 to 9 fill rows 1 to 3,
// key 10 stands in the middle of row 4 with key 0 to its left. The cell right of key 10 is free.
struct KeyCell {
    int column, row;
};
constexpr KeyCell CellOfKey(int number)
{
    if (number == 0)
        return { 0, 3 };
    if (number == 10)
        return { 1, 3 };
    return { (number - 1) % 3, (number - 1) / 3 };
}

// The cell right of key 10, where the progress of a run shows.
constexpr KeyCell kFreeCell { 2, 3 };

// The room a preset's controls take below the menu bar, with as much room right of and below them as
// the layout leaves left of and above them. A client area less than this, with the menu bar and the
// status bar, cuts keys or buttons.
constexpr QSize ControlsExtent(const SizePreset& p)
{
    const int keysRight = p.columns[2] + p.key.width();
    const int keysBottom = p.rows[3] + p.key.height();
    const int right = std::max({ keysRight, p.startStop.stopLeft + p.startStop.width,
        p.headings.left + p.headings.width, p.texts.left + p.texts.width });
    const int bottom = std::max({ keysBottom, p.startStop.top + p.key.height(), p.headings.tops[1] + p.headings.height,
        p.texts.tops[1] + p.texts.height });
    const int margin = std::min({ p.columns[0], p.rows[0], p.startStop.startLeft, p.headings.left, p.headings.tops[0],
        p.texts.left, p.texts.tops[0] });
    return { right + margin, bottom + margin };
}

// Where the pupil's name stands in a preset, large, beside the designed controls and in none's place:
// right of the heading above the problem, up to the keys, and above the problem's text, which it
// never covers during a run.
constexpr QRect PupilNameRect(const SizePreset& p)
{
    const int gap = p.headings.left;
    const int left = p.headings.left + p.headings.width + gap;
    return { left, p.headings.tops[0], p.columns[0] - gap - left, p.texts.tops[0] - p.headings.tops[0] };
}

// A cell's rectangle in a preset. The designed layout's keypad is the Standard one.
constexpr QRect KeyRect(const SizePreset& preset, KeyCell cell)
{
    return { preset.columns[static_cast<std::size_t>(cell.column)], preset.rows[static_cast<std::size_t>(cell.row)],
        preset.key.width(), preset.key.height() };
}
