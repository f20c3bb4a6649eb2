// The process-wide undo and redo sides: last in, first out, a push forgets what could be redone, a failing command
// stays where it was, and a closing view takes its entries along.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <kyinteraction/KywMDIFrameWnd.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvView.h>
#include <kytest/QtTest.h>
#include <kywin32/StringTable.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "merovant/UndoRedoBuffer.h"

namespace {

// Drives the one shared undo buffer with fake commands that write every undo, redo and destruction
// into a log, and compares that log with the expected order. The fixture empties the buffer around
// each test, because the buffer outlives the fixture while the log does not. Views that only hand
// out a model stand in for real windows when entries are dropped by view. The last test alone
// opens a frame, whose menu and strings are looked up by this id.
constexpr UINT kFrameId = 128;
const kywin32::StringResource kStrings[] = {{kFrameId, L"UndoTest", L"UndoTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CUndoTestApp : public CWinApp {
public:
    CUndoTestApp() : CWinApp(L"UndoTest") {}
};
CUndoTestApp theApp;

// Writes what it does into a shared log; its destruction is logged too.
class LoggedCommand : public UndoableCommand {
public:
    // The log is held by reference and written to even by the destructor, so it has to outlive the
    // last reference to the command.
    LoggedCommand(std::string name, std::vector<std::string>& log, Ky::KyvView* view = nullptr)
        : UndoableCommand(view), m_name(std::move(name)), m_log(log)
    {
    }
    ~LoggedCommand() override { m_log.push_back("~" + m_name); }
    void Undo() override
    {
        // Throws before logging, so a failed undo leaves no line in the log.
        if (m_bThrow) throw std::runtime_error("undo failed");
        m_log.push_back("undo " + m_name);
    }
    void Redo() override { m_log.push_back("redo " + m_name); }
    bool m_bThrow = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A view of a given model, no window needed.
class ModelView : public Ky::KyvView {
public:
    // A null model is allowed; OnGetModel then returns null.
    explicit ModelView(boost::intrusive_ptr<Ky::KymModel> model) : m_model(std::move(model)) {}
    boost::intrusive_ptr<Ky::KymModel> OnGetModel() const override { return m_model; }

private:
    boost::intrusive_ptr<Ky::KymModel> m_model;
};

class UndoRedoBufferTest : public ::testing::Test {
public:
    void SetUp() override { buffer->Clear(); }
    // Releases the remaining commands while `log` still exists, since their destructors write to
    // it.
    void TearDown() override { buffer->Clear(); }
    std::shared_ptr<LoggedCommand> Make(const char* name, Ky::KyvView* view = nullptr)
    {
        return std::make_shared<LoggedCommand>(name, log, view);
    }
    // Pushes and drops the caller's reference, as every caller does.
    void Push(const char* name, Ky::KyvView* view = nullptr) { buffer->Push(Make(name, view)); }

    std::shared_ptr<UndoRedoBuffer> buffer = UndoRedoBuffer::GetInstance();
    std::vector<std::string> log;
};

TEST_F(UndoRedoBufferTest, OneBufferForTheProcess)
{
    EXPECT_EQ(UndoRedoBuffer::GetInstance(), buffer);
}

TEST_F(UndoRedoBufferTest, SequencesOfPushUndoRedoAndClear)
{
    using Step = std::function<void(UndoRedoBufferTest&)>;
    // Steps take the fixture as an argument, so the table can be built from plain values; only the
    // name pointer is captured, and it points to a string literal.
    const auto push = [](const char* name) { return Step([name](UndoRedoBufferTest& t) { t.Push(name); }); };
    const Step undo = [](UndoRedoBufferTest& t) { t.buffer->Undo(); };
    const Step redo = [](UndoRedoBufferTest& t) { t.buffer->Redo(); };
    const Step clear = [](UndoRedoBufferTest& t) { t.buffer->Clear(); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> log;
        bool undoEmpty, redoEmpty;
    };
    // In the first case, undoing B puts it on the redo side, pushing C destroys it there ("~B"),
    // and the two undos then move C and A across: undo side empty, redo side filled.
    const Case cases[] = {
        {"a push after an undo releases the redo side; undo then reverts C, then A",
         {push("A"), push("B"), undo, push("C"), undo, undo},
         {"undo B", "~B", "undo C", "undo A"},
         true,
         false},
        {"a second undo of a single entry does nothing; redo brings it back",
         {push("A"), undo, undo, redo},
         {"undo A", "redo A"},
         false,
         true},
        {"redo on an empty side does nothing", {push("A"), redo}, {}, false, true},
        {"clear releases the undo side, then the redo side, newest first",
         {push("A"), push("B"), push("C"), undo, clear},
         {"undo C", "~B", "~A", "~C"},
         true,
         true},
        {"undo and redo run strictly last in, first out",
         {push("A"), push("B"), undo, undo, redo, redo},
         {"undo B", "undo A", "redo A", "redo B"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buffer->Clear();
        // Must follow Clear, which logs the destruction of whatever the previous case left, such
        // as A and C after the first one.
        log.clear();
        for (const Step& step : c.steps) step(*this);
        // Compared before the leftovers are released, so a case lists "~" lines only for commands
        // its own steps destroyed.
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(buffer->IsUndoEmpty(), c.undoEmpty);
        EXPECT_EQ(buffer->IsRedoEmpty(), c.redoEmpty);
    }
}

TEST_F(UndoRedoBufferTest, PeekUndoShowsTheNewestEntryOrNull)
{
    EXPECT_EQ(buffer->PeekUndo(), nullptr);
    // These references let the entries be compared by pointer and keep both alive after Clear.
    auto a = Make("A"), b = Make("B");
    buffer->Push(a);
    buffer->Push(b);
    EXPECT_EQ(buffer->PeekUndo(), b);
    buffer->Undo();
    EXPECT_EQ(buffer->PeekUndo(), a);
    buffer->Clear();
    EXPECT_EQ(buffer->PeekUndo(), nullptr);
}

TEST_F(UndoRedoBufferTest, ACommandThatThrowsStaysWhereItWas)
{
    auto a = Make("A");
    buffer->Push(a);
    a->m_bThrow = true;
    EXPECT_THROW(buffer->Undo(), std::runtime_error);
    // The failed entry is still on top, so the same undo can be tried again once the cause is
    // gone.
    EXPECT_EQ(buffer->PeekUndo(), a);
    EXPECT_TRUE(buffer->IsRedoEmpty());
    a->m_bThrow = false;
    buffer->Undo();
    EXPECT_TRUE(buffer->IsUndoEmpty());
    EXPECT_FALSE(buffer->IsRedoEmpty());
}

TEST_F(UndoRedoBufferTest, AViewGoingAwayTakesTheEntriesOfItsModelAlong)
{
    auto shared = Ky::KymModel::CreateModel();
    ModelView first(shared), second(shared), other(Ky::KymModel::CreateModel()), empty(nullptr);
    Push("first", &first);
    Push("other", &other);
    Push("second", &second);
    Push("empty", &empty);
    buffer->Undo();
    buffer->Undo();  // "second" on the redo side
    // Drops the lines of the four steps above; the undo side now holds "first" and "other", the
    // redo side "empty" with "second" on top.
    log.clear();
    buffer->DropCommandsOf(&first);
    // "second" goes too, though pushed for another view and already undone: both views return the
    // same model.
    EXPECT_EQ(log, (std::vector<std::string>{"~first", "~second"}));
    // What is left undoes in its old order.
    buffer->Redo();
    buffer->Undo();
    buffer->Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"~first", "~second", "redo empty", "undo empty", "undo other"}));
    // A view without a model takes only its own entries.
    buffer->Redo();
    Push("first again", &first);
    // The push has just emptied the redo side and logged "~empty", which must not count below.
    log.clear();
    buffer->DropCommandsOf(&empty);
    // "other" and "first again" have models, so the null model of `empty` matches neither.
    EXPECT_EQ(log, std::vector<std::string>{});
    buffer->DropCommandsOf(nullptr);
    EXPECT_FALSE(buffer->IsUndoEmpty());
}

// The menu items follow the sides.
TEST_F(UndoRedoBufferTest, MenuItemsAreEnabledWhenTheirSideHasEntries)
{
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        // Starts at neither TRUE nor FALSE; being non-zero, it fails the EXPECT_FALSE checks if
        // Enable is never called.
        BOOL enabled = -1;
    };
    KyTest::QtApp();
    KyRegisterMenuResource(nullptr, kFrameId, {{MF_POPUP, 0, L"&Edit", {{MF_STRING, 32799, L"&Undo"}}}});
    auto* frame = new Ky::KywMDIFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kFrameId));
    theApp.m_pMainWnd = frame;
    const auto state = [](bool undo) {
        Probe probe;
        UndoRedoCommand(undo).DoUpdateCommand(&probe);
        return probe.enabled;
    };
    EXPECT_FALSE(state(true));
    EXPECT_FALSE(state(false));
    Push("A");
    EXPECT_TRUE(state(true));
    EXPECT_FALSE(state(false));
    buffer->Undo();
    EXPECT_FALSE(state(true));
    EXPECT_TRUE(state(false));
    // While a command runs both are greyed.
    buffer->Redo();
    frame->SetCommandIsRunning(true);
    // "A" is back on the undo side here, so only the running flag can grey the item; clearing the
    // flag enables it again.
    EXPECT_FALSE(state(true));
    frame->SetCommandIsRunning(false);
    EXPECT_TRUE(state(true));
    buffer->Clear();
    EXPECT_FALSE(state(true));
    EXPECT_FALSE(state(false));
    frame->DestroyWindow();
    // The application object outlives the test and must not keep a pointer to the destroyed frame.
    theApp.m_pMainWnd = nullptr;
}

}  // namespace
