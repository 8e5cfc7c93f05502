#pragma once

// Names that every share a school may use takes: a Linux file system, a Windows server, Samba, a
// synced folder. The class list's pupils (their folders) and the names typed into a save dialog go
// by the same rule.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80"; // U+3000

// Names as a Windows share compares them: ASCII letters without regard to case.
bool SameOnAShare(std::string_view a, std::string_view b);

// Why a file or folder name cannot be used on every share, in plain Japanese naming it, or nothing
// when it can. Refused: an empty name, a control character, any of \ / : * ? " < > | (which Windows
// servers refuse), "." or "..", a blank at the start, a dot or blank at the end, a Windows device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), and more than 255 bytes.
// `noun` names the kind in the device's refusal: "フォルダー名" or "ファイル名".
std::optional<std::string> ShareNameProblem(const std::string& name, std::string_view noun);

// The name with the first of `extensions` (".pdf") added, unless it ends with one of them already
// (ASCII letters without regard to case). No extensions: the name as it is.
std::string WithExtension(const std::string& name, const std::vector<std::string>& extensions);

// What a name typed into a save dialog becomes: the name with its extension (WithExtension), or why
// no share would take it (ShareNameProblem, of the name as typed, or of the whole name where the
// extension makes it a device's or too long).
struct SaveName {
    std::string name;
    std::optional<std::string> problem;
};
SaveName NameToSave(const std::string& typed, const std::vector<std::string>& extensions);
