/*
 * Ties documents, frames and views together: a template builds a document, then a frame around it,
 * then fills the document from a file or as new. The manager holds the list of templates, picks
 * the best match for a path and hands the opening to it. Templates and documents point at each
 * other, so adding, removing and both destructors must keep the template's list and the document's
 * back pointer in step. A template's string resource supplies the default title and the file
 * extension used for matching.
 */
#include "afxwin/DocTemplate.h"

#include "ListPosition.h"
#include "afxwin/Frame.h"
#include "afxwin/WinApp.h"
#include "kywin32/Module.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// The n-th '\n'-separated field of a document string.
CString Field(const CString& text, int index)
{
    // Skips index separators, then cuts up to the next one. For "a\nb\nc" and index 1, start moves
    // to 2 and end is 3, so the result is "b". The last field has no separator after it and runs
    // to the end of the text; an index past the last field gives an empty string.
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const int nl = text.Find(L'\n', start);
        if (nl < 0) return CString();
        start = nl + 1;
    }
    const int end = text.Find(L'\n', start);
    return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}

}  // namespace

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    wchar_t buffer[1024];
    // The emptiness test makes a second call harmless: a CMultiDocTemplate loads its strings in
    // its constructor, and AddDocTemplate calls this again.
    if (m_strDocStrings.IsEmpty() && LoadStringW(GetModuleHandleW(nullptr), m_nIDResource, buffer, 1024) > 0)
        m_strDocStrings = buffer;
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // The back pointer is cleared only if it still names this template, so a document that has
    // since moved to another one keeps its new owner.
    if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const
{
    // A missing field and an empty field look the same to the caller: both leave rString empty and
    // return FALSE.
    rString = Field(m_strDocStrings, static_cast<int>(index));
    return !rString.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    // A runtime class that yields something other than a document is rejected here, and the object
    // is freed so that it does not leak. Deleting null is harmless if creation itself failed.
    if (!doc) {
        delete object;
        return nullptr;
    }
    // This is a virtual call, so in a CMultiDocTemplate the new document also enters m_docList.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass) return nullptr;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // The shared menu and accelerators are handed over before LoadFrame, so they are in place
    // while the window is being created. The menu still belongs to the template, whose destructor
    // destroys it.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        if (auto* multi = dynamic_cast<CMultiDocTemplate*>(this)) {
            child->m_hMenuShared = multi->m_hMenuShared;
            child->m_hAccelTable = multi->m_hAccelTable;
        }
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first document that refuses, for instance because the user cancelled. Documents
    // saved before that point stay saved.
    for (POSITION pos = GetFirstDocPosition(); pos;)
        if (CDocument* doc = GetNextDoc(pos); doc && !doc->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // The pointers are collected first because OnCloseDocument can delete the document, whose
    // destructor removes it from the very list being walked.
    std::vector<CDocument*> docs;
    for (POSITION pos = GetFirstDocPosition(); pos;) docs.push_back(GetNextDoc(pos));
    for (CDocument* doc : docs) doc->OnCloseDocument();
}

CDocument* CDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL, BOOL bMakeVisible)
{
    // The middle flag is dropped; the work is done by the two-argument overload, which derived
    // templates supply.
    return OpenDocumentFile(lpszPathName, bMakeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    // An open document wins over any extension match, so the list is searched first. The caller
    // may use rpDocMatch only with yesAlreadyOpen; otherwise it is null.
    rpDocMatch = nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && doc->GetPathName() == lpszPathName) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        CString path(lpszPathName);
        // The length test comes first so that a path shorter than the extension cannot match. With
        // ".txt" and "C:\A.TXT", the last 4 characters are ".TXT", which is equal when case is
        // ignored, so the match is native.
        if (path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

void CDocTemplate::OnIdle() {}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    LoadTemplate();
    CMenu menu;
    // Detach takes the handle out of the local CMenu, whose destructor would otherwise destroy the
    // menu at the end of the constructor.
    if (menu.LoadMenu(nIDResource)) m_hMenuShared = menu.Detach();
    m_hAccelTable = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(nIDResource));
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents may outlive the template. Clearing their back pointers keeps ~CDocument from
    // calling RemoveDocument on a template that is gone.
    for (CDocument* doc : std::list<CDocument*>(m_docList)) {
        doc->m_pDocTemplate = nullptr;
    }
    if (m_hMenuShared) DestroyMenu(m_hMenuShared);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return KyWin::FirstPosition(m_docList);
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    return KyWin::NextAt(m_docList, rPos);
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Reached from ~CDocument as well; removing a pointer that is not in the list does nothing.
    m_docList.remove(pDoc);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty()) name = L"Untitled";
    CString number;
    // The number is one above the count of new documents made so far: with a count of 2 and no
    // name in the resource, the title is "Untitled3". The count itself is raised in
    // OpenDocumentFile.
    number.Format(L"%u", m_nUntitledCount + 1);
    pDocument->SetTitle((name + number).GetString());
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // No frame owns the document yet, so it is deleted by hand. Its destructor takes it out of
        // m_docList.
        delete doc;
        return nullptr;
    }
    if (!lpszPathName) {
        // The title is set before OnNewDocument, so an override of that can still replace it.
        SetDefaultTitle(doc);
        if (!bMakeVisible) doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            // The document is not deleted here: its auto-delete flag is back in force, so it goes
            // when its last view is removed.
            frame->DestroyWindow();
            return nullptr;
        }
        // Counted only after success, so a failed attempt does not use up a number.
        ++m_nUntitledCount;
    } else {
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    // Comes last so that the views get their first update with the contents already in place.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

// CDocManager.

CDocManager::~CDocManager()
{
    // The manager owns its templates from AddDocTemplate on; callers must not delete them.
    for (CDocTemplate* t : m_templateList) delete t;
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (!pTemplate) return;
    pTemplate->LoadTemplate();
    m_templateList.push_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return KyWin::FirstPosition(m_templateList);
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    return KyWin::NextAt(m_templateList, pos);
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName) return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* t : m_templateList) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence match = t->MatchDocType(lpszFileName, open);
        if (match == CDocTemplate::yesAlreadyOpen) {
            // Already open: its frame comes to the front instead of a second copy.
            if (POSITION pos = open->GetFirstViewPosition()) {
                if (CFrameWnd* frame = open->GetNextView(pos)->GetParentFrame()) frame->ActivateFrame();
            }
            return open;
        }
        // Being strictly greater, the test lets the template added first win among equal matches.
        if (match > bestMatch) {
            bestMatch = match;
            best = t;
        }
    }
    return best ? best->OpenDocumentFile(lpszFileName, TRUE) : nullptr;
}

BOOL CDocManager::SaveAllModified()
{
    for (CDocTemplate* t : m_templateList)
        if (!t->SaveAllModified()) return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templateList) t->CloseAllDocuments(bEndSession);
}

void CDocManager::OnFileNew()
{
    if (m_templateList.empty()) return;
    // New documents come from the template that was added first, so the order of AddDocTemplate
    // calls matters. A null path asks for an untitled document.
    m_templateList.front()->OpenDocumentFile(nullptr, TRUE);
}

void CDocManager::OnFileOpen()
{
    CString name;
    if (!AfxDoPromptFileName(name, 0, 0, TRUE, nullptr)) return;
    // Going through the application object lets its own OpenDocumentFile take part; the manager
    // opens the file directly only when there is no application.
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(name.GetString());
    else
        OpenDocumentFile(name.GetString());
}

int CDocManager::GetOpenDocumentCount()
{
    int count = 0;
    // GetNextDoc is called just to advance the position; the document it returns is not needed.
    for (CDocTemplate* t : m_templateList)
        for (POSITION pos = t->GetFirstDocPosition(); pos; t->GetNextDoc(pos)) ++count;
    return count;
}
