#pragma once

#include "engine/formats/ResultsFile.h"

#include <random>
#include <string>
#include <vector>

// A results file of `rows` answers as a pupil gives them: facts up to 10, mostly right at once, in
// half a second to six and a half.
inline std::string PupilRunBytes(std::mt19937& random, int rows)
{
    std::vector<ResultRow> answers;
    for (int row = 1; row <= rows; ++row) {
        const int left = static_cast<int>(random() % 11);
        const int right = static_cast<int>(random() % static_cast<unsigned>(11 - left));
        const bool plus = random() % 2 == 0;
        const int answer = plus ? left + right : left;
        const int first = plus ? left : left + right;
        const int tenths = 5 + static_cast<int>(random() % 60);
        answers.push_back({ std::to_string(row), std::to_string(first) + (plus ? "+" : "-") + std::to_string(right),
            std::to_string(answer), std::string(random() % 6 == 0 ? kMissedMark : kFirstTryMark),
            std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) });
    }
    return ResultsFileBytes(answers);
}
