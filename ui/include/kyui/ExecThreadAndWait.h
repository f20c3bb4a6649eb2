#pragma once
// KyUI::ExecThreadAndWait: runs a piece of work with a progress dialog and returns when both have ended.
#include <functional>

namespace KyUI {

class ProgressStatusBase;

// `work` gets `status` and must not be empty. With `workInThread` the dialog runs on the calling thread and the
// work on a worker thread, which must call SetFinished() on the status when it ends; without it the dialog is
// not in plain-window mode, shows the log template in log mode and the work's end sets the status finished, and
// `lockViews` locks every view's screen for the call. Windows live on the GUI thread only here, so in both
// arrangements the dialog runs on the calling thread and the work on a second one.
// The worker is joined before the call returns; an exception leaving the work is rethrown here once the dialog
// is gone and the views are unlocked.
void ExecThreadAndWait(const std::function<unsigned(void*)>& work, ProgressStatusBase* status, int intervalMs,
                       bool workInThread, bool lockViews);

}  // namespace KyUI
