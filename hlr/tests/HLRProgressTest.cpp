/*
 * Drives named progress sessions through the free start, step and end functions and compares the
 * percentages that reach a callback with hand-worked ones. Each test declares a small tree of
 * weighted sessions, in which a child fills its share of the parent's stretch. The callback
 * appends to a global list and can ask for cancellation. The fixture resets those globals before
 * each test and checks afterwards that the process-wide stack, current session and registry are
 * empty. The closing test covers the location an error keeps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRProgressObservable.h"

using namespace KyHLR;

namespace {

std::vector<long> g_reports;
long g_cancelAt = -1;

// Returning 0 asks for cancellation, 1 lets the run go on. With g_cancelAt at -1 no percentage
// matches, so nothing is cancelled unless a test sets it.
int record(long percent, long total)
{
    EXPECT_EQ(total, 100);
    g_reports.push_back(percent);
    return percent == g_cancelAt ? 0 : 1;
}

// The session tree of the polygon algorithm, down to the projected model.
class PolyTree : public HLRProgressObservableExec {
public:
    void setUpProgressObservation(HLRProgressCallback callback) override
    {
        m_callback = callback;
        // The parent must be created first, since its pointer is passed to the children. The
        // weights multiply down the tree: preProcess covers 0 to 20, and build fills all of it.
        // mainBuild therefore covers 6 to 14, and mainProcess 20 to 90.
        auto* execute = newSession("HLRPolyAlgo::execute", nullptr, 1.0);
        auto* pre = newSession("HLRPolyAlgo::preProcess", execute, 0.2);
        auto* build = newSession("HLRProjectedModel::build", pre, 1.0);
        newSession("HLRProjectedModel::preBuild", build, 0.3);
        newSession("HLRProjectedModel::mainBuild", build, 0.4);
        newSession("HLRProjectedModel::postBuild", build, 0.3);
        newSession("HLRPolyAlgo::mainProcess", execute, 0.7);
    }
};

class Root : public HLRProgressObservable {
public:
    void setUpProgressObservation(HLRProgressCallback callback) override
    {
        m_callback = callback;
        auto* root = newSession("root", nullptr, 1.0);
        newSession("first", root, 0.3);
        newSession("second", root, 0.4);
        newSession("third", root, 0.3);
    }
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_reports.clear();
        g_cancelAt = -1;
    }
    // Runs after the test body's locals are destroyed, so it also checks that a destroyed
    // observable takes its sessions off the stack and out of the registry.
    void TearDown() override
    {
        EXPECT_TRUE(progressSessionStack().empty());
        EXPECT_EQ(currentProgressSession(), nullptr);
        EXPECT_TRUE(progressSessionRegistry().empty());
    }
};

}  // namespace

TEST_F(ProgressTest, RootOfFourStepsReportsQuarters)
{
    Root r;
    r.setUpProgressObservation(&record);
    startProgressSession("root", 4);
    for (int i = 0; i < 4; ++i) stepProgressSession("root");
    endProgressSession("root");
    // The fourth step already reaches 100, and ending the session reports 100 once more.
    EXPECT_EQ(g_reports, (std::vector<long>{25, 50, 75, 100, 100}));
}

TEST_F(ProgressTest, NestedSessionReportsWithinItsStretch)
{
    PolyTree t;
    t.set("HLRPolyAlgo::execute", &record);
    startProgressSession("HLRPolyAlgo::execute", 1);
    startProgressSession("HLRPolyAlgo::preProcess", 1);
    startProgressSession("HLRProjectedModel::build", 1);
    startProgressSession("HLRProjectedModel::mainBuild", 2);
    stepProgressSession("HLRProjectedModel::mainBuild");
    // Opening four sessions reported nothing; the single entry comes from the step. That is half
    // of the stretch from 6 to 14, hence 10.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], 10);
    endProgressSession("HLRProjectedModel::mainBuild");
    EXPECT_EQ(g_reports.back(), 14);
    // An unopened earlier sibling still takes its stretch: the second child starts at 30.
    endProgressSession("");
    endProgressSession("");
    endProgressSession("");
    Root r;
    r.setUpProgressObservation(&record);
    startProgressSession("root", 1);
    startProgressSession("third", 10);
    stepProgressSession("third");
    // "third" starts at 70 and spans 30, so one step of ten gives 73.
    EXPECT_EQ(g_reports.back(), 73);
    endProgressSession("third");
    endProgressSession("root");
}

TEST_F(ProgressTest, ChildOfClosedParentThrows)
{
    Root r;
    r.setUpProgressObservation(&record);
    try {
        startProgressSession("second", 1);
        FAIL();
    } catch (HLRError const& e) {
        EXPECT_STREQ(e.what(), "HLRProgressObservableProc::startSession(): Parent not in session.");
        EXPECT_EQ(e.File(), "HLRProgressObservableProc");
        EXPECT_EQ(e.Line(), 46);
    }
    // The record was pushed before it refused; a destroyed observable leaves nothing behind.
}

TEST_F(ProgressTest, NullCallbackDeclaresNothing)
{
    PolyTree t;
    t.set("HLRPolyAlgo::execute", nullptr);
    // With a null callback no session is created, yet execute() must still run through without a
    // report.
    EXPECT_TRUE(t.sessions().empty());
    t.execute();
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ProgressTest, CancelMessageAndStackIsClearedOnUnwind)
{
    struct Cancelling : PolyTree {
        void mainProcess() override
        {
            HLRProgressSession s("HLRPolyAlgo::mainProcess", 3);
            s.step();
            s.step();
            // Not reached in this test: the second step throws, so the session has to be closed by
            // unwinding.
            s.end();
        }
    } t;
    t.set("HLRPolyAlgo::execute", &record);
    g_cancelAt = 66;  // 20 + 2/3 of 70, truncated
    try {
        t.execute();
        FAIL();
    } catch (HLRCancelException const& e) {
        EXPECT_STREQ(e.what(), "HLRProgressObservableProc::updateObserver(): HLRPolyAlgo::mainProcess is canceled.");
    }
    // mainProcess starts at 20 even though nothing was reported before it. The first step gives 20
    // + 70/3, truncated to 43.
    EXPECT_EQ(g_reports, (std::vector<long>{43, 66}));
    EXPECT_EQ(g_reports.size(), 2u);
    EXPECT_TRUE(progressSessionStack().empty());
    for (auto* s : t.sessions()) EXPECT_FALSE(s->isInSession()) << s->name();
}

TEST_F(ProgressTest, ObservableDestroyedWhileOnStackLeavesNoDanglingRecord)
{
    {
        Root r;
        r.setUpProgressObservation(&record);
        startProgressSession("root", 2);
        startProgressSession("first", 2);
    }
    // A later run finds an empty stack and no current session.
    EXPECT_TRUE(progressSessionStack().empty());
    // With nothing open, both calls must return quietly, as an exception would fail the test.
    stepProgressSession("x");
    endProgressSession("x");
}

TEST_F(ProgressTest, SessionOfNoStepsReportsItsEndWithoutDividing)
{
    Root r;
    r.setUpProgressObservation(&record);
    startProgressSession("root", 1);
    startProgressSession("second", 0);
    endProgressSession("second");
    endProgressSession("root");
    // Ending "second" jumps to the end of its stretch, 30 + 40 = 70, although it had no steps to
    // count.
    EXPECT_EQ(g_reports, (std::vector<long>{70, 100}));
}

TEST_F(ProgressTest, FirstRegisteredNameStays)
{
    Root a, b;
    a.setUpProgressObservation(&record);
    b.setUpProgressObservation(&record);
    // Both trees declare the same names; the registry must still point to the session of a, whose
    // first entry is "root".
    EXPECT_EQ(progressSessionRegistry().at("root"), a.sessions()[0]);
}

// An error keeps where it was raised for the message that reports it: a source file without the build machine's
// folders, or the class name given in its place, and the line.
TEST(HLRErrorTest, KeepsTheFileNameAndTheLine)
{
    struct Case {
        const char* file;
        const char* kept;
    };
    // Covers a bare class name, which stays whole, and paths with either kind of separator, which
    // are cut to the last part.
    for (const Case& c : {Case{"HLRModel", "HLRModel"}, Case{"/work/x/hlr/src/HLRPolyAlgo.cpp", "HLRPolyAlgo.cpp"},
                          Case{"C:\\src\\HLRStroke.cpp", "HLRStroke.cpp"}}) {
        SCOPED_TRACE(c.file);
        const HLRError error("HLRModel::build(): Model already built.", c.file, 151);
        EXPECT_STREQ(error.what(), "HLRModel::build(): Model already built.");
        EXPECT_EQ(error.File(), c.kept);
        EXPECT_EQ(error.Line(), 151);
    }
}
