#pragma once
// Ky::KyvView: the MFC view window that shows a model in OpenGL, with its camera, its frame-buffer cache of the
// drawn model, the overlays drawn over it and the screen lock.
#include <afxwin.h>

#include <opennurbs.h>

#include <array>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kyfoundation/KyuViewProjection.h"
#include "kyfoundation/Vector.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymObject.h"
#include "kyrender/EViewDirection.h"
#include "kyrender/KyvRenderingContext.h"

namespace ATL {
class CImage;
}

namespace Ky {

class KymModel;
class KymObject;
class KyvModelDrawer;
class KyvModelDrawerStatus;
class KyvPickOperation;
class KyvSelectionInfo;
class KyvLockImageFBO;
class KyvWidget;
class KyvWidgetHolder;
class KycTool;
class KycPickFilter;
class KywDocument;

// What a camera drag does.
enum ETrackMode : int {
    TRACK_NONE = 0,
    TRACK_PAN = 1,
    TRACK_ZOOM = 2,
    TRACK_IDLE = 3,
    TRACK_ROTATE = 4,
    TRACK_ROLL_X = 5,
    TRACK_ROLL_Y = 6,
    TRACK_ROLL_Z = 7,
    TRACK_VIEW_ANGLE = 8,
    TRACK_BIRD_VIEW = 9,
    TRACK_BIRD_VIEW_FREE = 10,
};

class KyvView : public CView, public KyuViewProjection {
    DECLARE_DYNCREATE(KyvView)
public:
    enum FBOUsePolicy : int { FBO_NEVER = 0, FBO_WHEN_GL30 = 1 };

    // The image of the last drawn model and what it was drawn from.
    class FBOCache {
    public:
        bool IsValid(const KymModel* model, const ON_Xform& modelView, const ON_Xform& projection,
                     const CRect& viewport, const std::array<vector4, 4>& bg,
                     std::shared_ptr<const KyvModelDrawerStatus> status) const;
        void Validate(const KymModel* model, const ON_Xform& modelView, const ON_Xform& projection,
                      const CRect& viewport, const std::array<vector4, 4>& bg,
                      std::shared_ptr<const KyvModelDrawerStatus> status);
        void Invalidate() { m_bValid = false; }
        KyvRenderingContext::FBO& GetFBO() { return m_fbo; }
        const KyvRenderingContext::FBO& GetFBO() const { return m_fbo; }

    private:
        bool m_bValid = false;
        ON_Xform m_modelView;
        ON_Xform m_projection;
        CRect m_viewport;
        std::shared_ptr<const KyvModelDrawerStatus> m_pStatus;
        std::int64_t m_nModelChangedCount = 0;
        const KymModel* m_pModel = nullptr;
        KyvRenderingContext::FBO m_fbo;
        std::array<vector4, 4> m_bgColor{};
    };

    KyvView();
    ~KyvView() override;
    KyvView(const KyvView&) = delete;
    KyvView& operator=(const KyvView&) = delete;

    // CView.
    BOOL DestroyWindow() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // Camera (own virtual operations first, in slot order).
    virtual bool ChangeViewDirection(EViewDirection direction);
    virtual void DrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc,
                                     bool b1, bool b2) const;
    virtual void OnGetModelBoundingPoints(std::vector<ON_3fPoint>& points) const;
    virtual bool OnCalcModelBoundingBox(ON_BoundingBox& box) const;
    virtual bool OnCalcViewVolumeBoundingBox(ON_BoundingBox& box) const;
    virtual bool OnCalcViewport(CRect& rect, CBitmap* bitmap) const;
    virtual void OnAdjustNearFar(double& nearValue, double& farValue) const;
    virtual bool OnCalcProjectionParams(const ON_Xform& modelView, double& left, double& right, double& bottom,
                                        double& top, double& nearValue, double& farValue, const CRect& viewport) const;
    virtual bool OnCalcProjectionMatrix(const ON_Xform& modelView, ON_Xform& projection, const CRect& viewport) const;
    virtual bool OnRotate3D(const CPoint& from, const CPoint& to);
    virtual bool OnRollX(const CPoint& from, const CPoint& to);
    virtual bool OnRollY(const CPoint& from, const CPoint& to);
    virtual bool OnRollZ(const CPoint& from, const CPoint& to);
    virtual bool OnPan(const CPoint& from, const CPoint& to);
    virtual bool OnRoatateBirdView(const CPoint& from, const CPoint& to, bool free);
    virtual bool OnZoomByMouseMove(const CPoint& from, const CPoint& to);
    virtual bool OnZoomByMouseWheel(short zDelta);
    virtual bool OnZoom(double factor);
    virtual bool OnChangeViewAngleByMouseMove(const CPoint& from, const CPoint& to);
    virtual bool OnDrawTool(KyvRenderingContext* rc) const;
    virtual bool OnDrawWidget(KyvRenderingContext* rc) const;
    virtual bool OnDrawFocusPoint(KyvRenderingContext* rc, const ON_3dPoint& point) const;
    virtual bool OnDrawAxis(KyvRenderingContext* rc) const;
    virtual bool OnDrawHUD(KyvRenderingContext* rc) const;
    virtual void OnCameraChanged(const ON_Xform* oldModelView, const double* oldScale, const double* oldViewAngle);
    virtual KyvModelDrawer* OnCreateModelDrawer();
    virtual boost::intrusive_ptr<KymModel> OnGetModel() const;
    virtual void OnChangeTrackMode(const CPoint& point);
    virtual void OnChangeCursor();
    virtual void OnPreDrawModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual void OnDrawModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual void OnPostDrawModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual void OnPreDrawSymbolModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual void OnDrawSymbolModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual void OnPostDrawSymbolModel(KyvRenderingContext* rc, KyvPickOperation* pick) const;
    virtual boost::intrusive_ptr<KymModel> OnCreateSymbolModel() const;
    virtual KyvModelDrawer* OnCreateSymbolModelDrawer();
    virtual KyvRenderingContext* OnCreateRenderingContext(bool bitmap, int samples);
    virtual KyvWidgetHolder* OnCreateWidgetHolder();
    virtual bool DrawImpl(CDC* pDC, KyvRenderingContext* rc, const CRect& rect, const std::array<vector4, 4>& bg,
                          const KyvRenderingContext::FBO* target, bool drawHUD) const;
    virtual bool OnIsDrawTarget(KymModel* model) const;
    virtual bool OnIsSymbolDrawTarget(KymModel* model) const;

    // The elements under the rectangle (client pixels, y down) that the filter takes, in drawing order; true also
    // when the rectangle lies outside the client area (nothing picked). A body filter with a part flag throws
    // "invalid pick filter".
    bool PickElements(const CRect& rect, KycPickFilter* filter, std::vector<KyvSelectionInfo>& out, bool onlyFront,
                      bool glSelect);
    // The operation PickElements uses for the flag pair, kept by the view owning the GL resources; null before
    // the first such pick.
    std::shared_ptr<KyvPickOperation> GetPickOperation(bool onlyFront, bool glSelect) const;

    // Frames.
    void InvalidateEX();
    bool DrawFBO(CDC* pDC, KyvRenderingContext* rc, const CRect& rect, const std::array<vector4, 4>& bg,
                 const KyvRenderingContext::FBO* target, bool drawHUD);
    std::shared_ptr<ATL::CImage> DrawBitmap(const CSize& size, char sampleCode, const std::array<vector4, 4>& bg,
                                            bool drawHUD);
    // The window contents, read from the front buffer (the back one is undefined after a swap).
    std::shared_ptr<ATL::CImage> ExportBitmap();
    bool LockScreen();
    bool UnlockScreen();
    bool IsScreenLocked() const { return m_nScreenLockCount > 0; }
    static void SetFBOUsePolicy(FBOUsePolicy policy) { s_nFBOUsePolicy = policy; }
    static bool IsFBOUsed() { return s_bFBOUsed; }
    void ShareGLResource(KyvView* owner);

    // Model access.
    boost::intrusive_ptr<KymModel> GetModel() const { return OnGetModel(); }
    KywDocument* GetKywDocument() const;
    boost::intrusive_ptr<KymModel> GetSymbolModel() const { return m_pSymbolModel; }
    KyvModelDrawer* GetSymbolModelDrawer() const { return m_pSymbolModelDrawer.get(); }
    bool IsDrawTarget(KymModel* model) const { return OnIsDrawTarget(model); }
    bool IsSymbolDrawTarget(KymModel* model) const { return OnIsSymbolDrawTarget(model); }

    // Accessors.
    KyvRenderingContext* GetWindowRenderingContext() const { return m_pRenderingContext.get(); }
    KyvModelDrawer* GetModelDrawer() const { return m_pModelDrawer.get(); }
    std::shared_ptr<KycTool> GetCurrentTool() const { return m_pCurrentTool; }
    bool IsDrawing() const { return m_bDrawing; }
    void SetDebugText(const std::wstring& text) const { m_strDebugText = text; }
    const std::wstring& GetErrorText() const { return m_strErrorText; }
    const std::array<vector4, 4>& GetBGColor() const { return m_bgColor; }
    void SetBGColor(const std::array<vector4, 4>& colors) { m_bgColor = colors; }
    double IsVisibleXYZAxis() const { return m_bVisibleXYZAxis ? 1.0 : 0.0; }
    void SetVisibleXYZAxis(bool visible) { m_bVisibleXYZAxis = visible; }
    KyvWidgetHolder* GetWidgetHolder() const { return m_pWidgetHolder.get(); }
    const std::list<std::shared_ptr<KyvWidget>>& GetWidgetList() const;
    void AddWidget(std::shared_ptr<KyvWidget> widget);
    void RemoveWidget(std::shared_ptr<KyvWidget> widget);
    // Every mouse message goes to the widget until it is released; the window holds the capture meanwhile.
    void SetCaptureWidget(std::shared_ptr<KyvWidget> widget);
    void ReleaseCaptureWidget();
    const std::shared_ptr<FBOCache>& GetFBOCache() const { return m_pFBOCache; }

    // Camera.
    const ON_Xform& GetModelViewMatrix() const { return m_modelViewMatrix; }
    double GetScale() const { return m_dScale; }
    double GetViewAngle() const { return m_dViewAngle; }
    bool IsPerspectiveMode() const { return m_bPerspective; }
    std::uint64_t GetAnimateTime() const { return m_nAnimateTime; }
    void SetAnimateTime(std::uint64_t milliseconds) { m_nAnimateTime = milliseconds; }
    double GetRotationSpeed() const { return m_dRotationSpeed; }
    void SetRotationSpeed(double radians) { m_dRotationSpeed = radians; }
    bool IsFitByPoints() const { return m_bFitByPoints; }
    void SetFitByPoints(bool byPoints) { m_bFitByPoints = byPoints; }
    double GetScreenZ() const { return m_dScreenZ; }
    void SetModelViewMatrix(const ON_Xform& modelView);
    void SetScale(double scale);
    void SetViewAngle(double angle);
    void SetPerspectiveMode(bool perspective, bool fit);
    bool Fit(bool animate, double margin, const boost::optional<double>& aspect);
    bool CalcFitParam(std::vector<ON_3fPoint>&& points, const ON_Xform& current, ON_Xform& out, double& scale,
                      const boost::optional<double>& aspect) const;
    bool CalcFitParam(const ON_BoundingBox& box, const ON_Xform& current, ON_Xform& out, double& scale,
                      const boost::optional<double>& aspect) const;
    bool ChangeViewDirection(const ON_3dVector& right, const ON_3dVector& up);
    bool ChangeViewDirection(const ON_Xform& modelView, double scale, double viewAngle);
    bool GetProjector(ON_Xform& modelView, ON_Xform& projection, double& nearValue, double& farValue,
                      const CRect* viewport) const;
    // KyuViewProjection: the client rectangle, and GetProjector over it.
    RECT GetViewportRect() const override;
    bool GetViewProjector(ON_Xform& modelView, ON_Xform& projection, double& nearValue,
                          double& farValue) const override;
    void ReCalcScreenZ();
    void SetFocusPoint(const ON_3dPoint& point) { m_pFocusPoint = std::make_shared<ON_3dPoint>(point); }
    void ClearFocusPoint() { m_pFocusPoint.reset(); }
    bool IsSetFocusPoint(ON_3dPoint* out) const;
    void RemoveRoll();

    // Input and tools.
    void SetCurrentTool(std::shared_ptr<KycTool> tool);
    void EnableViewTracking(bool enable);
    bool IsEnableViewTracking() const { return m_bEnableViewTracking; }
    bool IsNowViewTracking() const { return m_bNowViewTracking; }
    bool IsViewTracked() const { return m_bViewTracked; }
    ETrackMode GetViewTrackMode() const { return m_eTrackMode; }

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    // Tracking state, read and set by derived views.
    CPoint m_ptTrackPrev{0, 0};
    bool m_bEnableViewTracking = true;
    bool m_bNowViewTracking = false;
    bool m_bViewTracked = false;
    ETrackMode m_eTrackMode = TRACK_NONE;
    int m_nMSAASamples = 0;

private:
    void OnKeyEvent();
    // The message for the capture widget, else the holder, else the tool; true when one of them took it.
    template <class Call>
    bool Offer(Call call);
    void EndTracking();
    // The operation of the current track mode from the last tracking position.
    void Track(const CPoint& point);
    void Animate(const ON_Xform& from, double fromScale, double fromAngle, const ON_Xform& to, double toScale,
                 double toAngle);
    // The fit box of the model or the unit box, grown by margin times its diagonal.
    ON_BoundingBox FitBox(double margin) const;
    std::vector<ON_3fPoint> FitPoints(double margin) const;
    // The focus point, else the point on the view axis at the screen depth.
    ON_3dPoint Pivot() const;
    // The client rectangle when it has an area.
    bool ClientViewport(CRect& rect) const;
    void CallCameraHook(const ON_Xform& oldModelView, double oldScale, double oldAngle);
    void SetScreening(bool on) const;
    // The error or debug text and, while locked without frame buffers, the lock bitmap, drawn through the
    // context (GDI cannot reach a GL surface here).
    void DrawScreenOverlay(KyvRenderingContext* rc, bool lockBitmap) const;
    bool DrawOverlayFrame(CDC* pDC, bool lockBitmap);

    std::unique_ptr<KyvRenderingContext> m_pRenderingContext;
    std::shared_ptr<KyvModelDrawer> m_pModelDrawer;
    std::shared_ptr<ON_3dPoint> m_pFocusPoint;
    double m_dViewAngle = 30.0;
    double m_dScale = 1.0;
    bool m_bPerspective = false;
    bool m_bFitByPoints = false;
    double m_dScreenZ = 0.0;
    boost::intrusive_ptr<KymModel> m_pSymbolModel;
    std::shared_ptr<KyvModelDrawer> m_pSymbolModelDrawer;
    std::shared_ptr<KycTool> m_pCurrentTool;
    std::uint64_t m_nAnimateTime = 500;
    double m_dRotationSpeed = 2.0 * ON_PI;
    bool m_bInvalidateRequested = false;
    mutable bool m_bShowFocusPointOnce = false;
    mutable bool m_bDrawing = false;
    int m_nScreenLockCount = 0;
    std::unique_ptr<KyvLockImageFBO> m_pLockImage;
    std::shared_ptr<KyvWidgetHolder> m_pWidgetHolder;
    std::weak_ptr<KyvWidget> m_pCaptureWidget;
    std::array<vector4, 4> m_bgColor;
    ON_Xform m_modelViewMatrix{1.0};
    KyvView* m_pGLResourceOwner;
    std::set<KyvView*> m_sharedGLResourceViews;
    std::array<std::shared_ptr<KyvPickOperation>, 4> m_pickOperations;
    mutable std::shared_ptr<FBOCache> m_pFBOCache;
    std::shared_ptr<ATL::CImage> m_pLockBitmap;
    mutable std::wstring m_strDebugText;
    mutable std::wstring m_strErrorText;
    bool m_bVisibleXYZAxis = true;
    // The texts were drawn in the window frame of this paint.
    mutable bool m_bOverlayDrawn = false;

    static FBOUsePolicy s_nFBOUsePolicy;
    static bool s_bFBOUsed;
};

// Collects the bounding box of visible shapes for the depth range, as each shape reports it for the view.
class BoundingBoxCalculatorForScreenZ : public KyaVisitor {
public:
    BoundingBoxCalculatorForScreenZ(const KyvView* view, ON_BoundingBox& box) : m_pView(view), m_box(box) {}
    bool Visit(boost::intrusive_ptr<KymObject> object) override;
    void Leave(boost::intrusive_ptr<KymObject>) override {}

private:
    const KyvView* m_pView;
    ON_BoundingBox& m_box;
};

}  // namespace Ky
