#pragma once

#include "engine/records/Records.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Asks where to save a drill (proposing stem + today's date in the results folder), asks before
// replacing a file, and writes it, its facts in a fresh order when `shuffle` says so. The path
// written, or nothing when the user cancelled.
std::optional<QString> SaveDrill(QWidget* parent, std::vector<Fact> facts, const std::string& stem, bool shuffle);
