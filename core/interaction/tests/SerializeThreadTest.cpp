// The serialize thread: its state while and after the open runs, the progress pair, stop requests, and
// storing and loading a deep model on the serialize stack.
#include <gtest/gtest.h>

#include <kyinteraction/KywSerializeThread.h>
#include <kyrender/KywSerializeStack.h>

#include <chrono>
#include <future>
#include <thread>

#include "DocumentFixtures.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyTest;
using boost::intrusive_ptr;
using namespace std::chrono_literals;

namespace {

// Opens once `release` is set, with the answer `result`.
class GatedDocument : public KywDocument {
public:
    std::promise<void> entered;
    std::shared_future<void> release;
    BOOL result = TRUE;
    BOOL OnOpenDocumentWithObserver(wchar_t const*, KywSerializeObserver*) override
    {
        entered.set_value();
        release.wait();
        return result;
    }
};

// Reports (k, k) for k = 1 ... count.
class ReportingDocument : public KywDocument {
public:
    unsigned long long count = 0;
    std::atomic<size_t> reads{0};  // the reader's count; halfway the reports wait for its first read
    BOOL OnOpenDocumentWithObserver(wchar_t const*, KywSerializeObserver* observer) override
    {
        auto* thread = dynamic_cast<KywSerializeThread*>(observer);
        for (unsigned long long k = 1; k <= count; ++k) {
            if (k == count / 2)
                while (reads.load() == 0) std::this_thread::yield();
            thread->OnProgress(k, k);
        }
        return TRUE;
    }
};

// Works until it is asked to stop, then fails.
class StoppableDocument : public KywDocument {
public:
    std::atomic<int> asked{0};
    BOOL OnOpenDocumentWithObserver(wchar_t const*, KywSerializeObserver* observer) override
    {
        auto* thread = dynamic_cast<KywSerializeThread*>(observer);
        while (!thread->OnIsExistStopRequest()) {
            ++asked;
            std::this_thread::sleep_for(1ms);
        }
        return FALSE;
    }
};

// A thread for `doc`, started on the serialize stack.
KywSerializeThread* Start(KywDocument& doc, const wchar_t* path)
{
    auto* thread = static_cast<KywSerializeThread*>(AfxBeginThread(
        RUNTIME_CLASS(KywSerializeThread), THREAD_PRIORITY_NORMAL, KywSerializeThreadStackSize, CREATE_SUSPENDED));
    if (!thread) return nullptr;
    thread->SetParameters(&doc, path, false);
    thread->ResumeThread();
    return thread;
}

bool WaitStopped(const KywSerializeThread& thread)
{
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        if (thread.IsStopped()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

}  // namespace

TEST(SerializeThread, StoppedAndExitCodeOnlyOnceTheOpenReturned)
{
    for (BOOL result : {TRUE, FALSE}) {
        SCOPED_TRACE(result);
        GatedDocument doc;
        doc.result = result;
        std::promise<void> release;
        doc.release = release.get_future().share();
        auto entered = doc.entered.get_future();
        KywSerializeThread* thread = Start(doc, L"unused");
        ASSERT_NE(thread, nullptr);
        EXPECT_FALSE(thread->m_bAutoDelete);
        entered.wait();
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(thread->IsStopped());
            EXPECT_EQ(thread->GetExitCode(), KywSerializeThread::NotFinished);
            std::this_thread::sleep_for(2ms);
        }
        release.set_value();
        ASSERT_TRUE(WaitStopped(*thread));
        EXPECT_EQ(thread->GetExitCode(), result ? KywSerializeThread::Opened : KywSerializeThread::Failed);
        // The object outlives its thread and is still read after it ended.
        thread->KyWaitForExit();
        EXPECT_TRUE(thread->IsStopped());
        EXPECT_EQ(int(thread->GetExitCode()), result ? 0 : 1);
        delete thread;
    }
}

TEST(SerializeThread, ProgressPairsAreReadWhole)
{
    ReportingDocument doc;
    doc.count = 300000;
    KywSerializeThread* thread = Start(doc, L"unused");
    ASSERT_NE(thread, nullptr);
    size_t reads = 0, torn = 0;
    ULONGLONG last = 0;
    bool monotonic = true;
    while (!thread->IsStopped()) {
        ULONGLONG current = 0, total = 0;
        thread->GetProgress(current, total);
        ++reads;
        doc.reads = reads;
        if (current != total) ++torn;
        if (current < last) monotonic = false;
        last = current;
    }
    ULONGLONG current = 0, total = 0;
    thread->GetProgress(current, total);
    EXPECT_EQ(current, doc.count);
    EXPECT_EQ(total, doc.count);
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(torn, 0u);
    EXPECT_TRUE(monotonic);
    delete thread;
}

TEST(SerializeThread, AStopRequestIsHonouredWhereTheOpenAsks)
{
    StoppableDocument doc;
    KywSerializeThread* thread = Start(doc, L"unused");
    ASSERT_NE(thread, nullptr);
    while (doc.asked < 3) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(thread->IsStopped());
    thread->SendStopRequest();
    ASSERT_TRUE(WaitStopped(*thread));
    EXPECT_EQ(thread->GetExitCode(), KywSerializeThread::Failed);
    delete thread;

    // Through the archive: a load asked to stop before it began fails with the model kept.
    TempDir tmp;
    const auto path = (tmp / "model.kyd").wstring();
    KywDocument saved;
    ASSERT_TRUE(saved.OnSaveDocument(path.c_str()));
    NativeDocument native;
    const auto model = native.GetKymModel();
    auto* stopped = static_cast<KywSerializeThread*>(AfxBeginThread(
        RUNTIME_CLASS(KywSerializeThread), THREAD_PRIORITY_NORMAL, KywSerializeThreadStackSize, CREATE_SUSPENDED));
    stopped->SetParameters(&native, path.c_str(), false);
    stopped->SendStopRequest();
    stopped->ResumeThread();
    ASSERT_TRUE(WaitStopped(*stopped));
    EXPECT_EQ(stopped->GetExitCode(), KywSerializeThread::Failed);
    EXPECT_EQ(native.GetKymModel(), model);
    delete stopped;

    // Without a stop request the same load opens and reports its progress to the end of the file.
    auto* opening = Start(native, path.c_str());
    ASSERT_TRUE(WaitStopped(*opening));
    EXPECT_EQ(opening->GetExitCode(), KywSerializeThread::Opened);
    ULONGLONG current = 0, total = 0;
    opening->GetProgress(current, total);
    EXPECT_GT(total, 0u);
    EXPECT_LE(current, total);
    EXPECT_NE(native.GetKymModel(), model);
    delete opening;
}

namespace {

// Runs `f` on a thread with the serialize stack and waits for it.
template <class F>
void OnSerializeStack(F&& f)
{
    auto run = [](LPVOID p) -> UINT {
        (*static_cast<F*>(p))();
        return 0;
    };
    CWinThread* thread = AfxBeginThread(run, &f, THREAD_PRIORITY_NORMAL, KywSerializeThreadStackSize, CREATE_SUSPENDED);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    thread->KyWaitForExit();
    delete thread;
}

}  // namespace

TEST(SerializeThread, ADeepModelSavesFromTheUIThreadAndOpensOnTheSerializeThread)
{
    TempDir tmp;
    const auto path = (tmp / "deep.kyd").wstring();
    constexpr int depth = 20000;
    auto* saving = new KywDocument;
    OnSerializeStack([&] {
        auto assembly = saving->GetKymModel()->GetRootInstance()->GetChildAssembly();
        for (int i = 1; i < depth; ++i) {
            auto instance = saving->GetKymModel()->Create<KymInstance>();
            auto child = saving->GetKymModel()->Create<KymAssembly>();
            instance->SetChildAssembly(child);
            assembly->AddChildInstance(instance, false);
            assembly = child;
        }
    });
    // Called on this thread's ordinary stack: the storing runs on the serialize stack.
    EXPECT_TRUE(saving->OnSaveDocument(path.c_str()));

    // Started as the owner of a document would: its own CreateThread gives it the serialize stack.
    auto* opened = new NativeDocument;
    auto* thread = new KywSerializeThread;
    thread->SetParameters(opened, path.c_str(), false);
    ASSERT_TRUE(thread->CreateThread());
    ASSERT_TRUE(WaitStopped(*thread));
    EXPECT_EQ(thread->GetExitCode(), KywSerializeThread::Opened);
    delete thread;
    int levels = 0;
    for (auto a = opened->GetKymModel()->GetRootInstance()->GetChildAssembly(); a;) {
        ++levels;
        const auto& children = a->GetChildInstances();
        a = children.empty() ? nullptr : children.back()->GetChildAssembly();
    }
    EXPECT_EQ(levels, depth);
    OnSerializeStack([&] {  // the chains die as deep as they were built
        delete saving;
        delete opened;
    });
}
