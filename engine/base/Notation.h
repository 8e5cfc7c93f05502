#pragma once

// A fixed text in its two notations: kana, which young pupils read, and kanji. The quiz state's
// flag `kanji` chooses at the moment the text is shown.
struct NotationText {
    const char* kana;
    const char* kanji;

    constexpr const char* In(bool kanjiNotation) const { return kanjiNotation ? kanji : kana; }
};
