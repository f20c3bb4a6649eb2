/*
 * Ties a document class, a frame class and a view class to one resource id, and keeps the
 * templates of an application in one list. The abstract template leaves walking its documents,
 * opening a file and titling to a derived class; the multi-document one supplies these with a list
 * of document pointers. The manager offers opening, saving and closing across templates, which it
 * holds by base pointer.
 */
#pragma once
// Document templates: which document, frame and view classes make up a document window.
#include <list>

#include "afxwin/Document.h"
#include "afxwin/View.h"

class CMultiDocTemplate;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // Values rise with the strength of the match, from 0 to 5, so two answers can be compared with
    // the ordinary operators.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    ~CDocTemplate() override;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    // In MFC's format the parts are separated by newlines and DocStringIndex counts from 0: in
    // "\nDoc\nDoc\nText (*.txt)\n.txt", filterExt (4) is ".txt" and windowTitle (0) is empty.
    CString m_strDocStrings;

    virtual POSITION GetFirstDocPosition() const = 0;
    // Takes the position by reference, so a walk needs its own POSITION variable, started from
    // GetFirstDocPosition.
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // Has no default arguments: a call with a path and one flag picks the overload above, where
    // that flag is bMakeVisible, not bAddToMRU.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible);
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    virtual void OnIdle();
    virtual void LoadTemplate();

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    ~CMultiDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // This declaration alone would hide the base's three-argument overload from callers of this
    // class; the using line keeps both reachable.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    using CDocTemplate::OpenDocumentFile;
    void SetDefaultTitle(CDocument* pDocument) override;

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
    std::list<CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
};

// The application's list of templates (CWinApp's m_pDocManager).
class CDocManager : public CObject {
public:
    CDocManager() = default;
    ~CDocManager() override;
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    void OnFileNew();
    void OnFileOpen();
    int GetOpenDocumentCount();

    std::list<CDocTemplate*> m_templateList;
};
