#pragma once

#include "engine/Records.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Asks where to save a drill (proposing stem + today's date in the results folder), asks before
// replacing a file, and writes it. The path written, or nothing when the user cancelled.
std::optional<QString> SaveDrill(QWidget* parent, const std::vector<Fact>& facts, const std::string& stem);
