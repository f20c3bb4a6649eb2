#pragma once
// Tests whose programs show their windows on an X server of the test's own, with a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kytest/TempDir.h"
#include "kytest/XServer.h"

class PrivateDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_x.Display().empty()) GTEST_SKIP() << "no X server";
        ::setenv("DISPLAY", m_x.Display().c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
    }

    KyTest::PrivateXServer m_x;
    KyTest::TempDir m_tmp;
};
