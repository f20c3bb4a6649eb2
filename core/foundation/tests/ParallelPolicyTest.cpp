// When loops open a team, and that OpenMP's waiting threads sleep in every executable unless the user says
// otherwise.
#include <gtest/gtest.h>

#include <omp.h>
#include <tbb/task_group.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kyfoundation/ParallelPolicy.h"

namespace {

std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    ::pclose(pipe);
    return out;
}

// libgomp's spin count says how its threads wait: 0 when they sleep at once, 300000 by default, more when
// OMP_WAIT_POLICY=ACTIVE.
TEST(WaitPolicy, ThreadsSleepUnlessTheUserSaysOtherwise)
{
    struct Case {
        const char* environment;
        const char* expected;
    };
    const Case cases[] = {
        {"", "GOMP_SPINCOUNT = '0'"},
        {"OMP_WAIT_POLICY=ACTIVE", "OMP_WAIT_POLICY = 'ACTIVE'"},
        {"OMP_WAIT_POLICY=PASSIVE", "GOMP_SPINCOUNT = '0'"},
        {"GOMP_SPINCOUNT=12345", "GOMP_SPINCOUNT = '12345'"},
    };
    for (const Case& c : cases) {
        const std::string output = Output(std::string("env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT ") + c.environment +
                                          " " + KY_WAIT_POLICY_PROBE + " 2>&1");
        EXPECT_NE(output.find(c.expected), std::string::npos) << "environment '" << c.environment << "':\n" << output;
    }
}

TEST(ParallelPolicy, TeamsOnlyAboveTheThresholdAndAtTheOutermostLevel)
{
    const int saved = omp_get_max_threads();
    omp_set_num_threads(4);
    EXPECT_TRUE(Ky::Parallel::Worth(1000, 1000));
    EXPECT_FALSE(Ky::Parallel::Worth(999, 1000));

    int insideTeam = -1;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        insideTeam = Ky::Parallel::Worth(1000, 1) ? 1 : 0;
    }
    if (omp_get_max_threads() > 1) {
        EXPECT_EQ(insideTeam, 0);
    }

    // Inside oneTBB tasks, whichever thread runs them, and after them on the same thread.
    std::array<int, 64> inTask{};
    tbb::task_group group;
    for (int& t : inTask) group.run([&t] { t = Ky::Parallel::Worth(1000, 1) ? 1 : 0; });
    group.wait();
    for (int t : inTask) EXPECT_EQ(t, 0);
    EXPECT_TRUE(Ky::Parallel::Worth(1000, 1));

    // On a worker thread of our own, and on a plain thread that never met oneTBB.
    bool onWorker = true, onPlainThread = false;
    std::thread([&] {
        Ky::Parallel::WorkerThread worker;
        onWorker = Ky::Parallel::Worth(1000, 1);
    }).join();
    std::thread([&] { onPlainThread = Ky::Parallel::Worth(1000, 1); }).join();
    EXPECT_FALSE(onWorker);
    EXPECT_TRUE(onPlainThread);

    omp_set_num_threads(1);
    EXPECT_FALSE(Ky::Parallel::Worth(1000, 1));
    omp_set_num_threads(saved);
}

// A team sized by its work: one thread per whole share, within the limit and the threads allowed, none below two
// shares or inside another team.
TEST(ParallelPolicy, TeamsGrowByWholeSharesWithinTheirLimits)
{
    const int saved = omp_get_max_threads();
    struct Case {
        std::size_t work, share;
        int most, allowed, expected;
    };
    const Case cases[] = {
        {499999, 250000, 2, 8, 1},                                     // under two shares
        {500000, 250000, 2, 8, 2},                                     // two shares
        {1000000, 250000, 2, 8, 2},                                    // four shares, two at most
        {1000000, 250000, 8, 8, 4},                                    // whole shares only
        {1249999, 250000, 8, 8, 4},    {100000000, 250000, 64, 8, 8},  // no more than allowed
        {100000000, 250000, 64, 1, 1}, {1000000, 250000, 1, 8, 1},    {1000000, 0, 8, 8, 1},
    };
    for (const Case& c : cases) {
        omp_set_num_threads(c.allowed);
        EXPECT_EQ(Ky::Parallel::Team(c.work, c.share, c.most), c.expected)
            << c.work << " units in shares of " << c.share << ", at most " << c.most << " of " << c.allowed;
    }
    omp_set_num_threads(8);
    EXPECT_EQ(Ky::Parallel::Team(100000000, 1), 8);
    int inside = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        inside = Ky::Parallel::Team(100000000, 1);
    }
    EXPECT_EQ(inside, 1);
    omp_set_num_threads(saved);
}

// A team of our own threads: the processors, fewer where OMP_NUM_THREADS asks for fewer, never more.
TEST(ParallelPolicy, OmpNumThreadsLowersAnOwnTeamButNeverRaisesIt)
{
    const char* before = std::getenv("OMP_NUM_THREADS");
    const std::string saved = before ? before : "";
    struct Case {
        const char* value;  // nullptr: unset
        int processors, expected;
    };
    const Case cases[] = {
        {nullptr, 12, 12}, {"4", 12, 4},   {"12", 12, 12},   {"64", 12, 12}, {"1", 12, 1},
        {"3,2", 12, 3},  // nested levels: the outermost
        {"0", 12, 12},     {"-2", 12, 12}, {"many", 12, 12}, {"4x", 12, 12}, {"", 12, 12},
    };
    for (const Case& c : cases) {
        if (c.value)
            ::setenv("OMP_NUM_THREADS", c.value, 1);
        else
            ::unsetenv("OMP_NUM_THREADS");
        EXPECT_EQ(Ky::Parallel::Threads(c.processors), c.expected)
            << "OMP_NUM_THREADS=" << (c.value ? c.value : "(unset)") << " of " << c.processors;
    }
    if (before)
        ::setenv("OMP_NUM_THREADS", saved.c_str(), 1);
    else
        ::unsetenv("OMP_NUM_THREADS");
}

}  // namespace
