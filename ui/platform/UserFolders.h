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

// The folder a report or a workbook made from the command line covers when none is named: the class
// folder of the settings file when a class is set up, else the results folder. Uses the layout's
// folders as the window would, without making any of them.
std::string DefaultReportFolder();

// The warning text for what the first start could not make, empty for nothing.
QString FolderProblemsText(const std::vector<FolderProblem>& problems);
