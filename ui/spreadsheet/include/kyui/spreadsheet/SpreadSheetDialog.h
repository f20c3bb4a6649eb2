/*
 * Owns the grid object from construction to destruction, gives it a window in OnCreate and keeps
 * it as large as the client area through AdjustLayout, while Initialize and Reset hand the model
 * to the grid or take it away.
 */
#pragma once
// A resizable child dialog whose client area is one spreadsheet grid.
#include <memory>

#include "kyui/spreadsheet/SpreadSheetGrid.h"

namespace KyUI {

class SpreadSheetDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(SpreadSheetDialog)
public:
    enum { IDD = 174 };
    explicit SpreadSheetDialog(CWnd* pParent = nullptr);
    ~SpreadSheetDialog() override;

    void Initialize(std::shared_ptr<SpreadSheetModel> model);
    void Reset();
    SpreadSheetGrid& GetGrid() { return *m_pGrid; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void AdjustLayout();

    // Made in the constructor, so GetGrid has an object to return before the dialog has a window.
    SpreadSheetGrid* m_pGrid;
};

}  // namespace KyUI
