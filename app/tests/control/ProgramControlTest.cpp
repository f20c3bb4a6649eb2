// The program as the workbook drives it: requests by merovant-send to `merovant /V --batch`, answers and the shared
// memory read back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ControlledProgram.h"

namespace {

void UseAnyPlatform()
{
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

TEST(ProgramControl, ViewerModeTakesTheCodesAndEndsOnSigterm)
{
    UseAnyPlatform();
    ControlledProgram program({"/V", "--batch"});
    ASSERT_TRUE(program.WaitForReady(60));
    EXPECT_EQ(program.Send(12345, "hello"), "1\n");
    EXPECT_NE(program.Errors().find("hello"), std::string::npos) << program.Errors();
    EXPECT_EQ(program.Send(12347, "0"), "1\n");
    EXPECT_EQ(program.Send(12351, "0"), "1\n");
    // Outside the program's range: default handling.
    EXPECT_EQ(program.Send(12344, "x"), "0\n");
    EXPECT_EQ(program.Send(12353, "x"), "0\n");
    EXPECT_EQ(program.Send(0, ""), "0\n");
    EXPECT_TRUE(program.Terminate(30));
}

TEST(ProgramControl, OutsideViewerModeOnlyTheDrawingIsTaken)
{
    UseAnyPlatform();
    ControlledProgram program({"--batch"});
    ASSERT_TRUE(program.WaitForReady(60));
    EXPECT_EQ(program.Send(12345, "hello"), "0\n");
    EXPECT_EQ(program.Send(12347, "0"), "0\n");
    EXPECT_EQ(program.Errors().find("hello"), std::string::npos) << program.Errors();
    // Taken, split at its first LF, but the drawing command is not there yet.
    EXPECT_EQ(program.Send(12348, "out.svg\n2\t1"), "0\n");
    EXPECT_NE(program.Errors().find("SVG drawing not available"), std::string::npos) << program.Errors();
    EXPECT_TRUE(program.Terminate(30));
}
