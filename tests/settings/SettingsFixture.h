#pragma once

#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <string>

// A fresh program folder for every test, with the quiz state reset.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetQuizState();
        platform.programFolder = dir.Path();
    }
    std::string Ini() const { return dir.File("pikuno.ini"); }
    // The quiz state after loading, as "path|kanji output shuffle color".
    std::string Loaded()
    {
        LoadSettings();
        return State();
    }
    static std::string State()
    {
        return user.problemFile + "|" + std::to_string(user.kanji) + std::to_string(user.output)
            + std::to_string(user.shuffle) + std::to_string(user.color);
    }
    // What a load gives when the file is not read.
    std::string Defaults() const { return dir.Path() + "足し算.csv|0100"; }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
};
