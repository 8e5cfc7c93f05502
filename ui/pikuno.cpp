/*
 * Hands the command line to RunPikuno and returns its exit status.
 */
#include "ui/app/Startup.h"

int main(int argc, char** argv) { return RunPikuno(argc, argv); }
