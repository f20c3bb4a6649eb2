/*
 * Skips the calling test without a display, otherwise runs the probe program once under the xcb
 * platform, puts the environment back and stops the test with the probe's output unless it exited
 * with 0.
 */
#pragma once
// Runs the screen probe on the X server of the test run with Qt's xcb platform; skips without a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kytest/Process.h"

// Expands to several statements that declare `result` in the caller's scope, so it needs a void
// test body and no braceless `if` around it. The old value is copied into `saved` because setenv
// may invalidate the pointer from getenv.
#define KY_RUN_SCREEN_PROBE(result, mode)                                            \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY is not set)"; \
    const KyTest::ProcessResult result = [] {                                        \
        const char* previous = std::getenv("QT_QPA_PLATFORM");                       \
        const std::string saved = previous ? previous : "";                          \
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);                                       \
        KyTest::ProcessResult r = KyTest::RunProcess({KY_SCREEN_PROBE, mode});       \
        if (previous)                                                                \
            ::setenv("QT_QPA_PLATFORM", saved.c_str(), 1);                           \
        else                                                                         \
            ::unsetenv("QT_QPA_PLATFORM");                                           \
        return r;                                                                    \
    }();                                                                             \
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors
