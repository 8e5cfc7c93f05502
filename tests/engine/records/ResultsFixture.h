#pragma once

// Results files and runs written the short way, for the tests of the records: a row is "3+4 ○ 2.5".
#include "engine/base/Cp932.h"
#include "engine/records/Records.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

inline const std::string kHeader = "回数,問題,答え,結果,時間";

// A results file of these lines as the report writes them: code page 932, CR LF after every line.
inline std::string ResultsBytes(const std::vector<std::string>& lines)
{
    std::string utf8;
    for (const std::string& line : lines)
        utf8 += line + "\r\n";
    return Utf8ToCp932(utf8).value();
}

// The header and a line for each row, numbered.
inline std::vector<std::string> ResultsLines(const std::vector<std::string>& rows)
{
    std::vector<std::string> lines { kHeader };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& row = rows[i];
        const std::size_t space = row.find(' ');
        const std::string problem = row.substr(0, space);
        const std::size_t op = problem.find_first_of("+-");
        const int left = std::stoi(problem.substr(0, op));
        const int right = std::stoi(problem.substr(op + 1));
        const int result = problem[op] == '+' ? left + right : left - right;
        lines.push_back(std::to_string(i + 1) + "," + problem + "," + std::to_string(result) + ","
            + row.substr(space + 1, row.rfind(' ') - space - 1) + "," + row.substr(row.rfind(' ') + 1));
    }
    return lines;
}

inline std::string ResultsOf(const std::vector<std::string>& rows) { return ResultsBytes(ResultsLines(rows)); }

// The answers as "3+4 ○ 2.5".
inline std::string Describe(const std::vector<RecordedAnswer>& answers)
{
    std::string text;
    for (const RecordedAnswer& a : answers) {
        text += (text.empty() ? "" : ", ") + std::to_string(a.fact.left) + a.fact.op + std::to_string(a.fact.right)
            + (a.firstTry ? " ○ " : " × ") + std::to_string(a.tenths / 10) + "." + std::to_string(a.tenths % 10);
    }
    return text;
}

// A run made at `when` with these answers, as a read gives it.
inline RunRecord RunAt(const LocalDateTime& when, const std::vector<std::string>& rows)
{
    RunRecord run;
    run.name = "kekka" + ResultsStamp(when) + ".csv";
    run.when = when;
    EXPECT_FALSE(ParseResults(ResultsOf(rows), run.answers).has_value());
    return run;
}

// Gives the file this modification time, in seconds since the epoch.
inline void SetModified(const std::string& path, std::int64_t seconds, long nanoseconds = 0)
{
    const timespec times[2]
        = { { static_cast<time_t>(seconds), nanoseconds }, { static_cast<time_t>(seconds), nanoseconds } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
