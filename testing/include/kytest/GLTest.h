#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "kygl/OffscreenContext.h"

namespace KyTest {

// Fixture with a current off-screen compatibility-profile context and a bound frame buffer object.
// The context is made once per process; a test that cannot get one is skipped with the reason.
class GLTest : public ::testing::Test {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

protected:
    void SetUp() override;
    void TearDown() override;

    kygl::OffscreenContext& Context() { return *m_context; }

private:
    kygl::OffscreenContext* m_context = nullptr;
};

}  // namespace KyTest
