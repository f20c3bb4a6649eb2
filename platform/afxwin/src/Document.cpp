/*
 * Implements the document's life: it tracks its views, loads and saves through an archive, asks
 * about unsaved changes and closes its frames. Menu commands lead to SaveModified, DoFileSave and
 * DoSave, which end in OnSaveDocument; closing ends in OnCloseDocument, which may delete the
 * object. The auto-delete flag links views to lifetime: when the last view leaves, the document
 * closes itself. File names are asked for through a replaceable prompt function shared by the
 * whole process.
 */
#include "afxwin/Document.h"

#include <memory>

#include "ListPosition.h"
#include "afxwin/DocTemplate.h"
#include "afxwin/Frame.h"
#include "afxwin/WinApp.h"
#include "kywin32/MessageBox.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

KyFileNamePrompt g_prompt = nullptr;

}  // namespace

KyFileNamePrompt KySetFileNamePrompt(KyFileNamePrompt prompt)
{
    // The old prompt is returned so that a caller can put it back later.
    KyFileNamePrompt previous = g_prompt;
    g_prompt = prompt;
    return previous;
}

BOOL AfxDoPromptFileName(CString& fileName, UINT, DWORD, BOOL bOpenFileDialog, CDocTemplate*)
{
    // With no prompt installed the answer is FALSE, which callers treat like a cancelled dialog.
    // The flags, filter and template arguments are not passed on.
    return g_prompt ? g_prompt(fileName, bOpenFileDialog, nullptr) : FALSE;
}

CString KyDocPromptText(UINT nIDPrompt, LPCTSTR lpszArgument)
{
    // The program's string table may carry its own texts for MFC's prompt ids.
    wchar_t buffer[512];
    CString format;
    // A text from the program's own resources wins; the built-in English ones are the fallback.
    if (LoadStringW(GetModuleHandleW(nullptr), nIDPrompt, buffer, 512) > 0) {
        format = buffer;
    } else {
        switch (nIDPrompt) {
            case AFX_IDP_ASK_TO_SAVE:
                format = L"Save changes to %1?";
                break;
            case AFX_IDP_INVALID_FILENAME:
                format = L"Invalid filename.";
                break;
            case AFX_IDP_FAILED_TO_OPEN_DOC:
                format = L"Failed to open document.";
                break;
            case AFX_IDP_FAILED_TO_SAVE_DOC:
                format = L"Failed to save document.";
                break;
            default:
                format = L"%1";
                break;
        }
    }
    // Replaces the placeholder in either kind of text: "Save changes to %1?" with "Notes" gives
    // "Save changes to Notes?". A null argument counts as empty, and an unknown id without a
    // resource shows just the argument.
    format.Replace(L"%1", lpszArgument ? lpszArgument : L"");
    return format;
}

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views are not owned here, so they are only detached; without this they would keep a pointer
    // to a dead document.
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : L"";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : L"";
    CString title = m_strPathName;
    // Accepts both kinds of separator and takes the later one. In "C:\docs\a.txt" the backslash is
    // at 7 and the slash search gives -1, so the title is "a.txt". With neither present the whole
    // path becomes the title.
    const int slash = std::max(title.ReverseFind(L'/'), title.ReverseFind(L'\\'));
    if (slash >= 0) title = title.Mid(slash + 1);
    SetTitle(title.GetString());
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName.GetString());
}

void CDocument::AddView(CView* pView)
{
    // Adding the same view twice would list it twice, so a view that already points here is
    // ignored.
    if (!pView || pView->m_pDocument == this) return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    if (!pView || pView->m_pDocument != this) return;
    m_viewList.remove(pView);
    pView->m_pDocument = nullptr;
    // May delete this document when the last view has gone, so nothing may touch a member after
    // it, and callers must not rely on the document afterwards either.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // The last view gone takes an auto-delete document with it, as in MFC.
    if (m_viewList.empty() && m_bAutoDelete) {
        // The object may no longer exist when this returns, hence the immediate return without
        // updating the titles.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return KyWin::FirstPosition(m_viewList);
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return KyWin::NextAt(m_viewList, rPosition);
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Works on a copy because OnUpdate may add or remove views, which would upset a walk over the
    // live list. A null sender means that no view is left out.
    const std::list<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
}

void CDocument::UpdateFrameCounts()
{
    // The title is refreshed through the views, so a frame holding two of them is updated twice.
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto file = std::make_unique<CFile>();
    // On failure the unique_ptr frees the file object and the reason is left in pError. On success
    // the caller owns the result and hands it to ReleaseFile.
    if (!file->Open(lpszFileName, nOpenFlags, pError)) return nullptr;
    return file.release();
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (!pFile) return;
    // Abort closes without throwing, which is why the catch blocks below use it; Close is for the
    // normal path.
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL, UINT nIDPDefault)
{
    wchar_t message[512] = {0};
    // The exception's own message is preferred. The default text is shown when there is no
    // exception or it has nothing to say.
    if (e && e->GetErrorMessage(message, 512) && message[0]) {
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(KyDocPromptText(nIDPDefault, lpszPathName).GetString(), MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CFile* file = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (!file) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // The old contents are dropped only once the file is open, so a path that cannot be opened
    // leaves the document as it was.
    DeleteContents();
    SetModifiedFlag(TRUE);
    try {
        // The archive lives inside the try block so that it is gone before ReleaseFile deletes the
        // file under it. bNoFlushOnDelete keeps its destructor from flushing while an exception is
        // passing through.
        CArchive ar(file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        ReleaseFile(file, TRUE);
        // Throws away whatever part was read before the failure, so no half-loaded document
        // remains.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        // MFC exceptions are caught by pointer and must be released with Delete, after the report
        // has read the message.
        e->Delete();
        return FALSE;
    }
    ReleaseFile(file, FALSE);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CFile* file = GetFile(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
    if (!file) {
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }
    try {
        CArchive ar(file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        ReleaseFile(file, TRUE);
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    ReleaseFile(file, FALSE);
    // Cleared only after a complete write; a failed save leaves the document marked as modified,
    // so the user is asked again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;  // the views going must not delete the document under us
    // Takes the front view anew on each pass, since destroying one frame can remove several views
    // at once and would invalidate an iterator.
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            RemoveView(view);
        }
        // Guarantees progress: a view that is still at the front after its frame was destroyed is
        // dropped, or the loop would never end.
        if (!m_viewList.empty() && m_viewList.front() == view) m_viewList.pop_front();
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Has to be the last statement, as no member may be used after it.
    if (m_bAutoDelete) delete this;
}

// The default has nothing to clear. Overrides are called for new, opened, failed and closing
// documents, so they must cope with being called when nothing is loaded.
void CDocument::DeleteContents() {}
void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // Another frame still shows the document: closing this one loses nothing.
    for (CView* view : m_viewList)
        if (view->GetParentFrame() != pFrame) return TRUE;
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    // TRUE means the caller may go on, not that anything was saved: answering No also returns
    // TRUE. After Yes, a cancelled file prompt or a failed write returns FALSE and keeps the
    // document open.
    if (!IsModified()) return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    switch (AfxMessageBox(KyDocPromptText(AFX_IDP_ASK_TO_SAVE, name.GetString()).GetString(), MB_YESNOCANCEL,
                          AFX_IDP_ASK_TO_SAVE)) {
        case IDCANCEL:
            return FALSE;
        case IDYES:
            return DoFileSave();
        default:
            return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.IsEmpty()) return DoSave(nullptr, TRUE);
    return DoSave(m_strPathName.GetString(), TRUE);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : L"";
    // No name given means asking for one, with the current path, or else the title, as the
    // suggestion.
    if (newName.IsEmpty()) {
        newName = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        if (!AfxDoPromptFileName(newName, 0, 0, FALSE, m_pDocTemplate)) return FALSE;
    }
    if (!OnSaveDocument(newName.GetString())) return FALSE;
    // The document takes the new name only after the write succeeded. With bReplace FALSE it saves
    // a copy and keeps its own path.
    if (bReplace) SetPathName(newName.GetString());
    return TRUE;
}

void CDocument::OnFileClose()
{
    if (!SaveModified()) return;
    // Can delete this document, so it must stay the last step.
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}
void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own handlers come first; a command they do not take goes on to the template.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
