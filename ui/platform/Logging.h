#pragma once

#include <QLoggingCategory>

// The program's diagnostics, one category an area, all off by default. Turn them on with, for
// example, QT_LOGGING_RULES="pikuno.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcLayout) // pikuno.layout: the folders chosen at start-up
Q_DECLARE_LOGGING_CATEGORY(lcFiles) // pikuno.files: each file refused, and why
Q_DECLARE_LOGGING_CATEGORY(lcChart) // pikuno.chart: loading the records chart's module
Q_DECLARE_LOGGING_CATEGORY(lcHandOn) // pikuno.handon: loading the module that prints and exports
Q_DECLARE_LOGGING_CATEGORY(lcHelp) // pikuno.help: opening the help and its fallback
