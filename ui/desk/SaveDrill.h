#pragma once

#include "engine/records/Records.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Asks where to save a drill (proposing stem + today's date in the results folder), asks before
// replacing a file, writes it, its facts in a fresh order when `shuffle` says so, hands its path to
// `made` (which makes it the problem file in use) and then says where it went. False when the user
// cancelled.
bool SaveDrill(QWidget* parent, std::vector<Fact> facts, const std::string& stem, bool shuffle,
    const std::function<void(const QString& path)>& made);
