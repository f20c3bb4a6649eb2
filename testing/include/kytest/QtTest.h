#pragma once
#include <gtest/gtest.h>

class QApplication;

namespace KyTest {

// The process's QApplication, made on first use with the GL surface format set before it.
// The platform is "offscreen" unless QT_QPA_PLATFORM was set by the test run.
QApplication& QtApp();

class QtTest : public ::testing::Test {
protected:
    void SetUp() override { QtApp(); }
};

}  // namespace KyTest
