#pragma once

#include "engine/base/Folders.h"
#include "engine/base/Notation.h"
#include "engine/base/Platform.h"
#include "engine/formats/Fact.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The results file: one for each run, in the results folder, named kekka<stamp>.csv, or
// kekka<stamp>_2.csv and so on where that name is taken; code page 932 with CR LF after every
// line: the header, then a row for each problem answered.

// The five columns in both notations. The file's header is the kanji captions joined by ",", and
// the results window's list takes them as its headers.
inline constexpr NotationText kResultsColumns[] = { { "かいすう", "回数" }, { "もんだい", "問題" },
    { "こたえ", "答え" }, { "けっか", "結果" }, { "じかん", "時間" } };

// The marks of the result column: right at the first try, or after a wrong press.
inline constexpr std::string_view kFirstTryMark = "○"; // 0x81 0x9B on disk
inline constexpr std::string_view kMissedMark = "×"; // 0x81 0x7E on disk

// One row of the report: the five texts of the list's columns and of a line of the results file.
struct ResultRow {
    std::string number; // 1, 2, 3 ...
    std::string problem; // 3+4
    std::string answer; // 7
    std::string mark; // kFirstTryMark or kMissedMark
    std::string time; // seconds in the pattern "0.0", with the separator given
};

// The bytes of a results file of these rows.
std::string ResultsFileBytes(const std::vector<ResultRow>& rows);

// Writes the results file of a run made at `when` into the folder, never over another file, and
// whole or not at all; returns its path. Raises IoError.
std::string WriteResultsFile(const std::string& folder, const LocalDateTime& when, const std::vector<ResultRow>& rows);

// Writes these bytes as the results file of a run made at `when`, by WriteResultsFile's rules.
std::string WriteResultsBytes(const std::string& folder, const LocalDateTime& when, const std::string& bytes);

// Whether this program wrote the file at the path, whole, as it stands now (its size and its
// modification time unchanged): a results file modified moments ago may still be being written by
// another machine, but never one this program has closed. Any thread.
bool WrittenWholeHere(const std::string& path, const PathStamp& stamp);

// "20240309140507" for 9 March 2024, 14:05:07.
std::string ResultsStamp(const LocalDateTime& when);

// What a results file's name says: kekka<14 digits>.csv or kekka<14 digits>_N.csv, or either as a
// sync service renamed its conflict copy (kekka<14 digits>[_N]<mark>.csv, SyncCopies.h), which is
// a run of its own.
struct ResultsName {
    LocalDateTime when;
    std::int32_t suffix = 1; // 2 for _2 ...
    std::string copy; // the conflict copy's mark; empty for the file as the program wrote it
};
// Nothing for any other name.
std::optional<ResultsName> ParseResultsName(std::string_view name);

// One row of a results file, read back.
struct RecordedAnswer {
    Fact fact;
    bool firstTry = false;
    std::int32_t tenths = 0; // the time in tenths of a second, as the file rounds it
};

// Parses the bytes of a results file into its answers. Returns the reason when they are not a
// results file of this program (a foreign file, a cut one, an empty one): nothing is kept then.
std::optional<std::string> ParseResults(std::string_view bytes, std::vector<RecordedAnswer>& answers);
