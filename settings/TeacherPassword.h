#pragma once

// The teacher's password. It is never kept: only a salted, slow hash of it (Argon2id, libsodium's
// crypto_pwhash_str), so that the settings file, which anyone with the file system can read, does
// not give it away, and a guess costs a fraction of a second each.

#include <cstddef>
#include <optional>
#include <string>

// libsodium is loaded the first time one of these needs it; where it cannot be (a machine without
// the libsodium23 package), each raises std::runtime_error saying so.

// The fewest characters (not bytes) a password may have.
inline constexpr std::size_t kShortestPassword = 4;

// Why a new password, typed twice, cannot be taken, in kanji; nothing when it can: at least
// kShortestPassword characters, and the same both times.
std::optional<std::string> NewPasswordProblem(const std::string& password, const std::string& again);

// The hash of the password with a fresh salt, in libsodium's text form ("$argon2id$v=19$m=...,t=...,
// p=...$salt$hash", ASCII, one line). Raises std::runtime_error when the memory it needs is not there.
std::string HashPassword(const std::string& password);

// True when the text is a hash this program checks passwords against: Argon2id in libsodium's form,
// whose memory and passes stay within what the program ever asks for (a line that asked for more
// could make every try take the machine's memory or minutes).
bool IsPasswordHash(const std::string& text);

// True when the password is the one the hash was made from; false for a text that is no such hash.
bool PasswordMatches(const std::string& hash, const std::string& password);
