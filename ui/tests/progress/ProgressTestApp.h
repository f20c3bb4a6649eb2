#pragma once
// The application object of the progress tests, a main window for the dialogs to belong to, and a way to reach
// the progress dialog that a call shows while it runs.
#include <afxwin.h>

#include <functional>

#include "kytest/QtTest.h"

namespace KyUI {
class ShowProgressDialog;
}

namespace KyUITest {

class ProgressTest : public KyTest::QtTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes a shown main window (the dialogs' owner); without one the work runs inline.
    void CreateMainWindow();
    static void Pump();
    CFrameWnd* m_pMain = nullptr;
};

// Calls `onDialog` every few milliseconds, from the UI thread's event processing, with the shown progress
// dialog (null while there is none), until the watcher goes.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<void(KyUI::ShowProgressDialog*)> onDialog);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

private:
    struct Impl;
    Impl* m_impl;
};

// The progress dialog shown now, if any.
KyUI::ShowProgressDialog* FindProgressDialog();

}  // namespace KyUITest
