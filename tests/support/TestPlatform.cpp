/*
 * Hands file checks to SystemPlatform with the path unchanged, not prefixed by `programFolder`.
 */
#include "tests/support/TestPlatform.h"

bool TestPlatform::FileExists(const std::string& path) const { return SystemPlatform().FileExists(path); }
