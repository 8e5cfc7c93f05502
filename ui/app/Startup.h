#pragma once

// The program, from its command line: --help and --version, and the problem-file check (--check),
// each without a display; without options the application with its windows and event loop, Qt's own
// options (-platform, -display, ...) taken by QApplication. Returns the exit code: 2 for a command
// line it does not understand.
int RunPikuno(int argc, char** argv);
