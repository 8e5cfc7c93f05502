#pragma once

class QApplication;

// Loads Qt's own Japanese texts (file dialog, standard buttons), where Qt's translations are
// installed, sets the Japanese locale for Qt's dates and sizes, and gives the application the
// program's font family.
void UseJapaneseTexts(QApplication& app);
