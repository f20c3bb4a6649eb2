/*
 * Runs commands behind a barrier that turns whatever OnCommand throws into an error text and a
 * message box, so that no exception from it reaches the caller. The uninterruptible variant wraps
 * the same run in a flag on the main frame. Its update handler reads that flag and disables the
 * item while such a command runs.
 */
#include "kyinteraction/KycCommand.h"

#include <GL/glew.h>

#include <afxwin.h>

#include <exception>

#include "kyfoundation/Strings.h"
#include "kygl/Wgl.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyrender/KyvGLException.h"

namespace Ky {

namespace {

constexpr const wchar_t* kUnknownError = L"Unknown error occurred.";

// An exception's text; one that is empty or does not convert would read as success.
std::wstring TextOf(const std::exception& e)
{
    std::wstring text;
    if (!ConvertMBS2Unicode(e.what(), text) || text.empty()) text = kUnknownError;
    return text;
}

std::wstring TextOf(const CException& e)
{
    // The zeroed buffer reads as an empty string if no message is written, which is what the
    // fallback tests. Longer messages are cut to 254 characters and the terminator.
    wchar_t buffer[255] = {};
    e.GetErrorMessage(buffer, 255, nullptr);
    return buffer[0] ? std::wstring(buffer) : std::wstring(kUnknownError);
}

// After a GL failure no rendering context stays current on the thread.
void LeaveGL()
{
    glFinish();
    wglMakeCurrent(nullptr, nullptr);
}

}  // namespace

void KycCommand::DoCommand()
{
    // The first matching handler wins, so the GL types must stay ahead of the general ones for
    // LeaveGL to run.
    try {
        OnCommand();
    } catch (const KyvGLSLException& e) {
        LeaveGL();
        m_error = TextOf(e);
    } catch (const KyvGLException& e) {
        LeaveGL();
        m_error = TextOf(e);
    } catch (const std::exception& e) {
        m_error = TextOf(e);
    } catch (const CException& e) {
        m_error = TextOf(e);
    } catch (CException* e) {
        m_error = e ? TextOf(*e) : std::wstring(kUnknownError);
        // An MFC exception caught by pointer belongs to the catcher, and its text has been copied
        // by now.
        if (e) e->Delete();
    } catch (...) {
        m_error = kUnknownError;
    }
    if (!m_error.empty()) AfxMessageBox(m_error.c_str(), MB_OK, 0);
}

void KycCommand::DoUpdateCommand(CCmdUI* pCmdUI)
{
    OnUpdateCommand(pCmdUI);
}

void KycUninterruptCommand::DoCommand()
{
    KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame();
    if (!frame) return;
    frame->SetCommandIsRunning(true);
    KycCommand::DoCommand();
    // The frame is looked up again because the command may have closed the main window, which
    // would leave the first pointer dangling.
    if (KywMDIFrameWnd* again = KywMDIFrameWnd::GetMainFrame()) again->SetCommandIsRunning(false);
}

void KycUninterruptCommand::DoUpdateCommand(CCmdUI* pCmdUI)
{
    KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame();
    if (!frame) return;
    frame->SetCommandIsUpdating(true);
    if (!frame->IsCommandRunning()) {
        OnUpdateCommand(pCmdUI);
    } else {
        // Items with a check mark are still updated so that the mark stays current. Enable(FALSE)
        // comes last and overrides whatever the handler enabled.
        if (HasCheckStatus()) OnUpdateCommand(pCmdUI);
        pCmdUI->Enable(FALSE);
    }
    frame->SetCommandIsUpdating(false);
}

}  // namespace Ky
