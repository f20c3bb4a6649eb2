// Peers that ask as soon as the program's channel takes their request: the request waits for the start-up (the
// switches' load, the view's first drawing) and then runs on the model loaded, in arrival order, also on a busy
// machine; and a program for peers that cannot own the channel says so and ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "ControlledProgram.h"
#include "PrivateDisplayTest.h"
#include "kytest/FileText.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace {

// merovant-send's answer, sent again while no program receives it or the channel is not taking messages yet.
std::string SendAtOnce(unsigned code, const std::string& text)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const auto sent =
            KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--timeout", "120000", std::to_string(code), text});
        if (sent.exitCode == 0 || std::chrono::steady_clock::now() > end)
            return sent.exitCode == 0 ? sent.output : sent.errors;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Threads that keep every processor busy while they live.
class BusyThreads {
public:
    explicit BusyThreads(bool on)
    {
        for (unsigned i = 0; on && i < std::thread::hardware_concurrency(); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop) spin = spin + 1;
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

class StartUpRequest : public PrivateDisplayTest {};

}  // namespace

TEST_F(StartUpRequest, EarlyRequestsRunOnTheLoadedModelInArrivalOrder)
{
    // The project's sample: part files that the load tessellates behind its progress dialog.
    ASSERT_TRUE(std::filesystem::exists(KY_SAMPLE_3DM));
    const std::filesystem::path parts = m_tmp / "gearbox";
    const auto import = KyTest::RunProcess({KY_MEROVANT_PATH, "--batch", "--import", KY_SAMPLE_3DM, parts.string()});
    ASSERT_EQ(import.exitCode, 0) << import.errors;
    struct Case {
        const char* name;
        bool fitFirst;
        bool busy;
    };
    const Case cases[] = {{"drawing", false, false},
                          {"fit, then drawing", true, false},
                          {"drawing, busy", false, true},
                          {"fit, then drawing, busy", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusyThreads busy(c.busy);
        const std::filesystem::path svg = m_tmp / ("drawing" + std::to_string(++n) + ".svg");
        ControlledProgram program(
            {"/V", "--batch", "--open", (parts / "PartsList.csv").string(), (parts / "PlaceInfo.csv").string()});
        // One after the other, as a workbook's macro sends them: the second once the first is answered.
        if (c.fitFirst) {
            EXPECT_EQ(SendAtOnce(12347, ""), "1\n");
        }
        EXPECT_EQ(SendAtOnce(12348, svg.string()), "1\n");
        const std::string errors = program.Errors();
        EXPECT_EQ(errors.find("The result is empty."), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Hidden-line removal failed."), std::string::npos) << errors;
        EXPECT_NE(KyTest::ReadText(svg).find("<polyline"), std::string::npos) << "no drawing: " << errors;
        EXPECT_TRUE(program.WaitForReady(60));
        EXPECT_TRUE(program.Terminate(30));
    }
}

TEST_F(StartUpRequest, AFailedLoadLeavesThemToTheEmptyDocument)
{
    const std::filesystem::path svg = m_tmp / "drawing.svg";
    ControlledProgram program(
        {"/V", "--batch", "--open", (m_tmp / "missing.csv").string(), (m_tmp / "missing-place.csv").string()});
    const std::string drawn = SendAtOnce(12348, svg.string());
    // Answered before the program ends for its failed command, or not taken once it has closed its channel.
    const int code = program.Wait(60);
    EXPECT_EQ(code, 1) << program.Errors();
    if (drawn == "1\n") {
        EXPECT_NE(program.Errors().find("The result is empty."), std::string::npos) << program.Errors();
    }
    EXPECT_FALSE(std::filesystem::exists(svg));
}

TEST_F(StartUpRequest, AProgramForPeersThatCannotOwnTheChannelEnds)
{
    ControlledProgram owner({"/V", "--batch"});
    ASSERT_TRUE(owner.WaitForReady(60)) << owner.Errors();
    ControlledProgram second({"/V", "--batch"});
    EXPECT_FALSE(second.WaitForReady(60)) << "it said it was ready";
    EXPECT_EQ(second.Output().find("ready"), std::string::npos);
    EXPECT_EQ(second.Wait(30), 1);
    EXPECT_NE(second.Errors().find("another instance receives the peers' messages"), std::string::npos)
        << second.Errors();
    // The owner is still the one that answers.
    EXPECT_EQ(owner.Send(12347, ""), "1\n");
    EXPECT_TRUE(owner.Terminate(30));
}
