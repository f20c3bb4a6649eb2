// Locks every 3D view of the application's documents; views closed meanwhile are left alone at the unlock.
#include "kyrender/KyvAllViewLocker.h"

#include <afxwin.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include "kyrender/KyvView.h"

namespace Ky {

namespace {

// Goes from the document templates to their documents and on to the views. Without an application
// object the list is empty.
std::vector<KyvView*> CollectViews()
{
    std::vector<KyvView*> views;
    CWinApp* app = AfxGetApp();
    if (!app) return views;
    POSITION templates = app->GetFirstDocTemplatePosition();
    while (templates) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
        if (!docTemplate) continue;
        POSITION docs = docTemplate->GetFirstDocPosition();
        while (docs) {
            CDocument* doc = docTemplate->GetNextDoc(docs);
            if (!doc) continue;
            POSITION pos = doc->GetFirstViewPosition();
            while (pos) {
                CView* view = doc->GetNextView(pos);
                if (view && view->IsKindOf(RUNTIME_CLASS(KyvView))) views.push_back(static_cast<KyvView*>(view));
            }
        }
    }
    // set_intersection in UnlockAll needs both lists in the same order; the pointer values serve
    // as the key.
    std::sort(views.begin(), views.end());
    return views;
}

}  // namespace

KyvAllViewLocker::KyvAllViewLocker()
{
    try {
        m_views = CollectViews();
        for (KyvView* view : m_views) view->LockScreen();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the unlocking has
        // to happen here.
        UnlockAll();
        throw;
    }
}

KyvAllViewLocker::~KyvAllViewLocker()
{
    UnlockAll();
}

void KyvAllViewLocker::UnlockAll()
{
    if (m_views.empty()) return;
    const std::vector<KyvView*> now = CollectViews();
    std::vector<KyvView*> alive;
    // Pointers are only compared until they are known to belong to an open document. If A, B and C
    // were locked and A, C and D are open now, A and C are unlocked; B is gone and D was never
    // locked here.
    std::set_intersection(now.begin(), now.end(), m_views.begin(), m_views.end(), std::back_inserter(alive));
    // Emptied before the unlocking, so that a second call returns at once.
    m_views.clear();
    for (KyvView* view : alive) {
        try {
            view->UnlockScreen();
        } catch (const std::exception&) {
            // The other views are still unlocked.
        }
    }
}

}  // namespace Ky
