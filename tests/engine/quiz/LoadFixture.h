#pragma once

// Problem files loaded as Start loads them, for the tests of the reader and of the load.
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// The stored problems, as "3+4 10-3".
inline std::string Stored()
{
    std::string text;
    for (int n = 1; n <= user.count; ++n) {
        const Problem& p = user.problems[n];
        text += (n > 1 ? " " : "") + std::to_string(p.left) + p.op + std::to_string(p.right);
    }
    return text;
}

// A problem file in a folder of its own, loaded into a fresh quiz state.
class LoadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetQuizState();
        user.problemFile = dir.File("problems.csv");
    }
    LoadOutcome Load(const std::string& bytes)
    {
        WriteBytes(user.problemFile, bytes);
        return LoadProblems().outcome;
    }
    TempDir dir;
};
