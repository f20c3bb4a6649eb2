#pragma once
// CTarvikView: the program's 3D view. Every camera drag works from the camera at its start, Shift snaps rotations
// to the settings' angle step, and a right click on a part opens the part menu.
#include <kymodel/KymInstance.h>
#include <kyrender/KyvView.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

class BOMInstance;

class CTarvikView : public Ky::KyvView {
    DECLARE_DYNCREATE(CTarvikView)

public:
    CTarvikView();
    ~CTarvikView() override;

    bool OnRotate3D(const CPoint& from, const CPoint& to) override;
    bool OnRollZ(const CPoint& from, const CPoint& to) override;
    bool OnPan(const CPoint& from, const CPoint& to) override;
    bool OnZoomByMouseMove(const CPoint& from, const CPoint& to) override;
    Ky::KyvModelDrawer* OnCreateModelDrawer() override;
    void OnChangeTrackMode(const CPoint& point) override;

    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnViewFit();
    afx_msg void OnUpdateViewFit(CCmdUI* pCmdUI);
    afx_msg void OnFilePrintData();
    afx_msg void OnUpdateFilePrintData(CCmdUI* pCmdUI);
    // The attributes of the part under the part menu (32836) or of the tree's context instance (32830).
    afx_msg void OnPartsProperty();
    afx_msg void OnUpdatePartsProperty(CCmdUI* pCmdUI);
    afx_msg void OnTreeProperty();
    afx_msg void OnUpdateTreeProperty(CCmdUI* pCmdUI);
    // Tool 32604: balloons; ticked while a balloon tool is current.
    afx_msg void OnToolBalloon();
    afx_msg void OnUpdateToolBalloon(CCmdUI* pCmdUI);
    // The move tools: 32602, 32603 and the plane modes 32605-32631; ticked while a tool of that mode is current.
    afx_msg void OnMoveTool(UINT id);
    afx_msg void OnUpdateMoveTool(CCmdUI* pCmdUI);
    afx_msg void OnUndoMove();
    afx_msg void OnUpdateUndoMove(CCmdUI* pCmdUI);
    afx_msg void OnRedoMove();
    afx_msg void OnUpdateRedoMove(CCmdUI* pCmdUI);
    // 32601: the default pick tool; ticked while it is current.
    afx_msg void OnToolView();
    afx_msg void OnUpdateToolView(CCmdUI* pCmdUI);
    // The part menu's (32825-32828) and the tree menu's (32831-32834) commands on their menu's instance: trajectory,
    // step forward, step back, reset.
    afx_msg void OnPartsCommand(UINT nID);
    afx_msg void OnUpdatePartsCommand(CCmdUI* pCmdUI);
    // The numeric move of the selection (32824, 32838) and the balloon reset (32816).
    afx_msg void OnNumericMove();
    afx_msg void OnUpdateNumericMove(CCmdUI* pCmdUI);
    afx_msg void OnResetBalloon();
    afx_msg void OnUpdateResetBalloon(CCmdUI* pCmdUI);

    // The part under the last right click that opened the part menu.
    boost::intrusive_ptr<Ky::KymInstance> GetContextInstance() const { return m_contextInstance; }
    const ON_Xform& GetDragStartCamera() const { return m_dragStartCamera; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Pushed onto the undo buffer when its dialog was confirmed.
    void RunPropertyCommand(boost::intrusive_ptr<Ky::KymInstance> target);
    // Popup 1 of menu 318 at the client point, owned by the main window.
    void OpenPartsMenu(const CPoint& point);
    void RememberDragStart();
    // The angle step in radians, from the settings.
    double RotateStep() const;
    // Rotation about the rotation centre (or the point at the focus distance) turning `from` into `to` (view
    // directions), applied after the drag-start camera.
    void TurnFromDragStart(const ON_3dVector& from, const ON_3dVector& to);
    // The instance of the menu that a part or tree command comes from, and letting it go after the command.
    boost::intrusive_ptr<BOMInstance> TargetOfPartsCommand(UINT nID) const;
    void ReleaseTargetOfPartsCommand(UINT nID);

    ON_Xform m_dragStartCamera{1.0};
    double m_dDragStartZoom = 1.0;
    bool m_bShiftDown = false;
    boost::intrusive_ptr<Ky::KymInstance> m_contextInstance;
};

// The views of the main frame's MDI children, topmost first; false when there is none.
bool CollectKyvViews(std::vector<Ky::KyvView*>& views);
// The first of them (the active document's view), or null.
Ky::KyvView* GetActiveKyvView();
// The program's view: the first CTarvikView among the first child windows of the MDI child frames, topmost first;
// null when there is none.
CTarvikView* GetActiveTarvikView();
