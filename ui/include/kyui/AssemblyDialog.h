#pragma once
// The dockable assembly palette: a resizable child dialog filled by the assembly tree, titled with the model's name.
#include <afxwin.h>

#include <string>

#include "kyui/AssemblyTree.h"

namespace KyUI {

class AssemblyDialog : public CExtResizableDialog {
    DECLARE_DYNAMIC(AssemblyDialog)
public:
    enum { IDD = 131 };

    // The factory only constructs the tree (no window exists yet); it is called with the dialog itself.
    AssemblyDialog(AssemblyTree* (*factory)(AssemblyDialog*), CWnd* parent);
    explicit AssemblyDialog(CWnd* parent = nullptr);
    ~AssemblyDialog() override;

    // Never null: the tree the constructor made.
    AssemblyTree* GetTreeCtrl() const { return m_pTree; }
    void Invalidate(bool rebuild, bool keepExpansion) { m_pTree->Invalidate(rebuild, keepExpansion); }
    using CWnd::Invalidate;
    // The dialog's text and its parent's (the docking bar's caption); nothing before the window exists.
    void SetTitile(const std::wstring& title);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTvnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    AssemblyTree* m_pTree;
};

}  // namespace KyUI
