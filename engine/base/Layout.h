#pragma once

#include "engine/base/Platform.h"

#include <optional>
#include <string>
#include <vector>

// The data folder of an installed program, <prefix>/share/pikuno/, when the executable is
// <prefix>/bin/pikuno and that folder exists; nothing otherwise.
std::optional<std::string> InstalledDataFolder(const std::string& executable);

// The folders for an executable. Installed: the data folder above, the settings in
// configHome/pikuno/, the results and the teacher's problem files in documents/数遊帳/. Otherwise
// portable: the executable's own folder for all three.
Folders ChooseFolders(const std::string& executable, const std::string& configHome, const std::string& documents);

// The start-up problem file when the settings name none: 足し算.csv among the teacher's problem
// files, or the shipped one when there is no such copy.
std::string DefaultProblemFile();

// Something the first start could not make.
struct FolderProblem {
    enum class What { SettingsFolder, ResultsFolder, ProblemFileCopy };
    What what;
    std::string path;
    int error; // errno
};

// Makes the settings and results folders, then copies each shipped problem file (*.csv in the data
// folder) that the results folder does not hold yet: a teacher's edited file is never replaced.
// Returns what could not be made; the rest is made all the same.
std::vector<FolderProblem> PrepareUserFolders(const Folders& folders);
