#pragma once

#include "engine/formats/PracticeFile.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// pikuno --practice OUT.csv [FOLDER] [--facts SET.csv] [--count N]: the next practice of the pupil
// whose results files are in FOLDER (without it, the results folder, when no class is set up),
// written to OUT as a problem file, today taken from the system clock. The set, the count and the
// fluency time are the class's when FOLDER is a pupil's folder in a class folder, else the settings
// file's; SET and N stand in for the set and the count. Says on `out` what it wrote and returns 0;
// says on `err` why not and returns 2 when FOLDER, the set or the class's practice file cannot be
// read or OUT cannot be written, and OUT is then as it was. `classFolder` is the class set up in the
// settings ("" for none), with which FOLDER must be named.
int PracticeCommand(const std::string& outPath, const std::optional<std::string>& folder,
    const std::optional<std::string>& factsFile, std::optional<std::int32_t> count, const std::string& classFolder,
    std::ostream& out, std::ostream& err);

// The practice whose fluency a report or a workbook of a folder shows: the class's where the folder
// is a class folder or a pupil's folder in one, else the settings file's. Read only where it is
// offered (PracticeRead::InForce); nothing otherwise.
std::optional<PracticeRead> PracticeOfRecordsFolder(const std::string& folder);
