// SIGTERM and SIGINT end the program within a few seconds whatever it is doing: drawing a large assembly for a
// peer (the drawing stops, nothing is written) or stuck in a call that does not come back (a part file that is a
// FIFO nobody writes).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "BallAssembly.h"
#include "ControlledProgram.h"
#include "PrivateDisplayTest.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace {

using namespace std::chrono_literals;

// The watchdog's grace period and what a loaded machine adds to it.
constexpr auto kEndedWithin = 8s;

std::chrono::steady_clock::duration EndAfter(ControlledProgram& program, int signal)
{
    const auto start = std::chrono::steady_clock::now();
    if (::kill(program.Pid(), signal) != 0) return std::chrono::hours(1);
    EXPECT_NE(program.Wait(30), -1) << "still running";
    return std::chrono::steady_clock::now() - start;
}

long long Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class Termination : public PrivateDisplayTest {};

}  // namespace

TEST_F(Termination, ASignalStopsALongDrawingAndWritesNothing)
{
    // Seconds to draw: 2.3 million triangles.
    const BallAssembly pair = WriteBallAssembly(m_tmp.Path(), 1000, 24, 3.0);
    const std::filesystem::path out = m_tmp / "out";
    std::filesystem::create_directory(out);
    ControlledProgram program({"/V", "--batch", "--open", pair.partsList.string(), pair.placeInfo.string()});
    ASSERT_TRUE(program.WaitForReady(120)) << program.Errors();
    auto drawn = std::async(std::launch::async, [&] {
        return KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "12348", (out / "drawing.svg").string()});
    });
    ASSERT_EQ(drawn.wait_for(600ms), std::future_status::timeout) << "drawn too soon to be stopped";
    const auto took = EndAfter(program, SIGTERM);
    EXPECT_LT(took, kEndedWithin) << Ms(took) << " ms";
    // The peer's wait ends with the program.
    EXPECT_EQ(drawn.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(std::filesystem::is_empty(out))
        << "left in the folder: " << std::filesystem::directory_iterator(out)->path();
}

TEST_F(Termination, ASignalEndsAProgramStuckInACall)
{
    // The part file is a FIFO with no writer: opening it waits for one.
    const BallAssembly pair = WriteBallAssembly(m_tmp.Path(), 1, 4, 3.0);
    std::filesystem::remove(m_tmp / "ball.obj");
    ASSERT_EQ(::mkfifo((m_tmp / "ball.obj").c_str(), 0600), 0);
    ControlledProgram program({"/V", "--batch", "--open", pair.partsList.string(), pair.placeInfo.string()});
    // Started and loading, or already done when the open does not wait.
    program.WaitForReady(1);
    const auto took = EndAfter(program, SIGINT);
    EXPECT_LT(took, kEndedWithin) << Ms(took) << " ms";
}
