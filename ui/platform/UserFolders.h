#pragma once

#include "engine/base/Layout.h"

#include <QString>

#include <string>
#include <vector>

// Chooses the layout from where the executable sits and hands its folders to the engine; in the
// installed layout the per-user folders are made and the shipped problem files copied into them.
// The warning for what could not be made, empty when everything is there. Runs before the main
// window first shows, since that reads the settings.
QString SetUpFolders();

// What a command without a window takes from the layout and the settings file, as the window would
// (the layout's folders put in force, none of them made): the folder a report or a workbook covers
// when none is named (the class folder when a class is set up, else the results folder) and the class.
// A settings file that cannot be read means no class, as at start-up.
struct CommandSettings {
    std::string folder;
    std::string classFolder; // the class set up, ending in '/'; empty for none
};
CommandSettings ReadCommandSettings();

// The warning text for what the first start could not make, empty for nothing.
QString FolderProblemsText(const std::vector<FolderProblem>& problems);
