// The two operations that move a work plane between a record and a 3D view.
#include <afxwin.h>

#include "kyrender/KyvView.h"
#include "merovant/PlaceData.h"

void C3DPlaceData_WorkPlane::CaptureFromView(const Ky::KyvView& view)
{
    const ON_Xform& modelView = view.GetModelViewMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_matrix[r][c] = modelView.m_xform[r][c];
    m_dScale = view.GetScale();
    m_dViewAngle = view.GetViewAngle();
    CRect client;
    view.GetClientRect(&client);
    m_nWidth = client.Width();
    m_nHeight = client.Height();
}

void C3DPlaceData_WorkPlane::ApplyToView(Ky::KyvView& view) const
{
    CRect client;
    view.GetClientRect(&client);
    const int dw = m_nWidth - client.Width();
    const int dh = m_nHeight - client.Height();
    // Only a size that differs both ways is taken as another window; one differing alone is left as it is.
    if (dw != 0 && dh != 0) {
        if (CWnd* main = AfxGetMainWnd()) {
            CRect outer;
            main->GetWindowRect(&outer);
            main->SetWindowPos(nullptr, 0, 0, outer.Width() + dw, outer.Height() + dh,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        }
    }
    view.ChangeViewDirection(ON_Xform(m_matrix), m_dScale, m_dViewAngle);
    view.Invalidate(TRUE);
}
