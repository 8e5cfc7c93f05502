#pragma once

#include <optional>
#include <string>

// Text is UTF-8 inside the program and code page 932 on disk; these two convert at the file edge.

// Encodes UTF-8 text as code page 932. Empty when a character has no code page 932 form (or the
// input is not valid UTF-8): the caller reports that; nothing is replaced silently.
std::optional<std::string> Utf8ToCp932(const std::string& utf8);

// Decodes code page 932 bytes to UTF-8. A byte sequence that does not decode becomes U+FFFD.
std::string Cp932ToUtf8(const std::string& cp932);
