#include "ui/platform/Logging.h"

// Messages go out at info level, which these categories leave off unless the rules turn it on.
Q_LOGGING_CATEGORY(lcLayout, "pikuno.layout", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "pikuno.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChart, "pikuno.chart", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHandOn, "pikuno.handon", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHelp, "pikuno.help", QtWarningMsg)
