// A records chart module as the program loaded it before it became a Qt plugin: a library with one
// entry point and no plugin description. The loader must turn it away and say why.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT void* PikunoMakeRunChart(void*) { return nullptr; }
