#pragma once

#include <optional>
#include <string>

// Text is UTF-8 inside the program and code page 932 on disk; these two convert at the file edge.

// The first byte of a double-byte character of code page 932.
constexpr bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A byte that can stand second in a double-byte character.
constexpr bool IsCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Encodes UTF-8 text as code page 932. Empty when a character has no code page 932 form of its own
// (¥ and ‾ included, which would come back as \ and ~) or the input is not valid UTF-8: the caller
// reports that; nothing is replaced silently.
std::optional<std::string> Utf8ToCp932(const std::string& utf8);

// Decodes code page 932 bytes to UTF-8. A byte sequence that does not decode becomes U+FFFD.
std::string Cp932ToUtf8(const std::string& cp932);
