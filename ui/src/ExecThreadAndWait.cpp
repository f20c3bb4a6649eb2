#include "kyui/ExecThreadAndWait.h"

#include <kyrender/KyvAllViewLocker.h>
#include <kywin32/Termination.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ProgressWorker.h"
#include "kyui/ProgressStatus.h"
#include "kyui/ShowProgressDialog.h"

namespace KyUI {

namespace {

// One pass of the dialog side: the stop button into the status, the progress and a changed text onto the
// dialog, then one paint and one message.
void PollStatus(ShowProgressDialog& dialog, ProgressStatusBase& status, std::uint64_t& shownTextID)
{
    // A program told to end stops what may be stopped, as its user would.
    if (dialog.IsStopButtonPushed() || (status.IsEnableStop() && kywin32::IsTerminationRequested()))
        status.RequestStop();
    if (status.IsSnakeMode())
        dialog.StepIt();
    else
        dialog.SetProgressParam(status.GetCurStep(), status.GetTotalSteps());
    const std::uint64_t id = status.GetStatusTextID();
    if (id != shownTextID) {
        shownTextID = id;
        const std::wstring text = status.GetStatusText();
        dialog.SetStatusText(text.c_str());
    }
    PumpProgressDialog(dialog);
}

void ShowFromStatus(ShowProgressDialog& dialog, const ProgressStatusBase& status)
{
    dialog.SetWindowText(status.GetDialogTitle().c_str());
    if (!status.IsEnableStop()) dialog.DisableStop();
}

}  // namespace

void ExecThreadAndWait(const std::function<unsigned(void*)>& work, ProgressStatusBase* status, int intervalMs,
                       bool workInThread, bool lockViews)
{
    if (!work || !status) throw std::invalid_argument("ExecThreadAndWait: no work or no status");
    const DWORD interval = static_cast<DWORD>(std::max(0, intervalMs));
    std::uint64_t shownTextID = 0;
    if (workInThread) {
        auto dialog = std::make_unique<ShowProgressDialog>(AfxGetMainWnd(), true, status->IsSnakeMode(), false);
        dialog->Create();
        dialog->ShowWindow(SW_SHOW);
        ShowFromStatus(*dialog, *status);
        std::optional<Ky::KyvAllViewLocker> locker(std::in_place);
        ProgressWorker worker([&] { return work(status); }, [status] { status->SetFinished(); });
        while (!status->IsFinished()) {
            PollStatus(*dialog, *status, shownTextID);
            ::Sleep(interval);
        }
        dialog->DestroyWindow();
        locker.reset();
        dialog.reset();
        worker.Join();
        worker.RethrowException();
        return;
    }

    std::optional<Ky::KyvAllViewLocker> locker;
    if (lockViews) locker.emplace();
    // The dialog's owner: a hidden frame, so that the dialog stands on its own with a taskbar button.
    auto* frame = new CFrameWnd;
    frame->Create(nullptr, L"Dummy window", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr);
    auto dialog = std::make_unique<ShowProgressDialog>(frame, false, status->IsSnakeMode(), status->IsLogMode());
    dialog->Create();
    dialog->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    ShowFromStatus(*dialog, *status);
    dialog->ShowWindow(SW_SHOW);
    dialog->UpdateWindow();
    {
        ProgressWorker worker(
            [&] {
                const unsigned code = work(status);
                status->SetFinished();
                return code;
            },
            [status] { status->SetFinished(); });
        while (!status->IsFinished()) {
            PollStatus(*dialog, *status, shownTextID);
            ::Sleep(interval);
        }
        dialog->DestroyWindow();
        dialog.reset();
        frame->DestroyWindow();
        worker.Join();
        locker.reset();
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            main->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        worker.RethrowException();
    }
}

}  // namespace KyUI
