#pragma once
// An MDI main frame with one document template (Ky::KywDocument, a child frame class and a view class) for the
// tests of views: made, placed on the screen and shown as the application's main window; taken
// down with every document it opened. Header-only: the tests that use it link the core library.
#include <afxwin.h>

#include "kymodel/KymModel.h"
#include "kyrender/KywDocument.h"
#include "kytest/QtTest.h"

namespace KyTest {

class MdiViewFrame {
public:
    // `frame` (an MDI frame not yet created) becomes the main window; the menu resource `resourceId` is registered
    // with a File menu holding New.
    MdiViewFrame(UINT resourceId, CRuntimeClass* child, CRuntimeClass* view, const CRect& place,
                 CMDIFrameWnd* mdiFrame = nullptr)
    {
        QtApp();
        KyRegisterMenuResource(nullptr, resourceId, {{MF_POPUP, 0, L"&File", {{MF_STRING, ID_FILE_NEW, L"&New"}}}});
        docTemplate = new CMultiDocTemplate(resourceId, RUNTIME_CLASS(Ky::KywDocument), child, view);
        AfxGetApp()->AddDocTemplate(docTemplate);
        frame = mdiFrame ? mdiFrame : new CMDIFrameWnd;
        frame->LoadFrame(resourceId);
        AfxGetApp()->m_pMainWnd = frame;
        frame->MoveWindow(place.left, place.top, place.Width(), place.Height());
        frame->ShowWindow(SW_SHOW);
    }
    ~MdiViewFrame()
    {
        CWinApp* app = AfxGetApp();
        app->CloseAllDocuments(TRUE);
        if (frame && app->m_pMainWnd == frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        delete app->m_pDocManager;
        app->m_pDocManager = nullptr;
    }
    MdiViewFrame(const MdiViewFrame&) = delete;
    MdiViewFrame& operator=(const MdiViewFrame&) = delete;

    // A new document showing `model`, and its first view when that is a View (else null).
    template <class View>
    View* OpenView(const boost::intrusive_ptr<Ky::KymModel>& model, CDocument** document = nullptr)
    {
        CDocument* d = docTemplate->OpenDocumentFile(nullptr);
        if (!d) return nullptr;
        if (document) *document = d;
        static_cast<Ky::KywDocument*>(d)->SetKymModel(model);
        POSITION pos = d->GetFirstViewPosition();
        return dynamic_cast<View*>(d->GetNextView(pos));
    }

    CMDIFrameWnd* frame = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
};

}  // namespace KyTest
