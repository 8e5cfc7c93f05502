#include "ui/main.h"

int main(int argc, char** argv) { return RunPikuno(argc, argv); }
