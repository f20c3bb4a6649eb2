#pragma once
// KyUI::CameraDialog: the camera palette (template 136): the camera tree and the button that registers the
// active view's camera under a name.
#include <afxwin.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "kyui/CameraTree.h"

namespace Ky {
class KyvView;
}

namespace KyUI {

class CameraData;

// Makes the camera of a view; the palette's default is CreateBasicCamera.
using CameraFactor = std::function<std::shared_ptr<CameraData>(const Ky::KyvView*)>;

class CameraDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(CameraDialog)
public:
    enum { IDD = 136 };

    CameraDialog(const std::wstring& path, CameraTree::DefaultCameraType type, CWnd* parent = nullptr);
    // true: eight default directions, false: four.
    CameraDialog(const std::wstring& path, bool eightDirections, CWnd* parent = nullptr);
    ~CameraDialog() override;

    void SetCameraFactor(CameraFactor maker) { m_maker = std::move(maker); }
    const CameraFactor& GetCameraFactor() const { return m_maker; }
    void SetIgnoreView(Ky::KyvView* view) { m_ignoreViews.insert(view); }
    void RemoveIgnoreView(Ky::KyvView* view) { m_ignoreViews.erase(view); }
    const std::set<Ky::KyvView*>& GetIgnoreViews() const { return m_ignoreViews; }
    // The active view unless it is ignored; null when there is none.
    Ky::KyvView* GetTargetView() const;
    void SetTree(CameraTree* tree);
    CameraTree* GetCameraTree() const { return m_pTree; }
    void Invalidate(bool flag);
    // The add button's action: name the active view's camera and register it.
    void AddCameraOfActiveView();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedAdd();
    afx_msg void OnTvnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CameraTree* m_pTree;
    CameraFactor m_maker;
    CButton m_addButton;
    std::set<Ky::KyvView*> m_ignoreViews;
};

}  // namespace KyUI
