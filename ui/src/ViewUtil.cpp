/*
 * Appends to a caller's list the open views that show a given model, found by walking the MFC
 * application's document templates, their documents and their views.
 */
#include "kyui/ViewUtil.h"

#include <afxwin.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvView.h>

namespace KyUI::ViewUtil {

void CollectModelViews(boost::intrusive_ptr<const Ky::KymModel> model, std::vector<Ky::KyvView*>& views)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(tp);
        for (POSITION dp = docTemplate->GetFirstDocPosition(); dp;) {
            CDocument* document = docTemplate->GetNextDoc(dp);
            for (POSITION vp = document->GetFirstViewPosition(); vp;) {
                CView* view = document->GetNextView(vp);
                // The class check has to come before the cast, as a document may hold other views;
                // models match by pointer.
                if (view && view->IsKindOf(RUNTIME_CLASS(Ky::KyvView)) &&
                    static_cast<Ky::KyvView*>(view)->GetModel() == model)
                    views.push_back(static_cast<Ky::KyvView*>(view));
            }
        }
    }
}

}  // namespace KyUI::ViewUtil
