#pragma once

class QWidget;

// The help command: the compiled help (pikuno.chm in the data folder) in the desktop's viewer. Where
// no application opens it, a box says so and names a viewer to install, and the same pages open in
// the browser; where there is no browser either, a box says where the pages are.
void ShowHelp(QWidget* parent);
