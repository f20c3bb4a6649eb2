#pragma once
// SelectPartsAssyDialog: the chain of candidates from the outermost assembly down to the part, one indented line each;
// the line under the cursor bar is highlighted in the view. Its position is kept in the registry.
#include <afxwin.h>
#include <kyrender/KyvSelectionInfo.h>

#include <string>
#include <vector>

#include "merovant/PartsAssyCandidate.h"
#include "merovant/Resource.h"

class SelectPartsAssyDialog : public CDialogEx {
public:
    enum { IDD = IDD_SELECT_PARTS_ASSY };

    SelectPartsAssyDialog();

    // The text of the line with `index` lines above it: name(parts id - instance id), indented below the first.
    static std::wstring LineText(const PartsAssyCandidate& entry, int index);

    std::vector<PartsAssyCandidate> m_targets;
    int m_selectedIndex = 0;
    std::wstring m_title;
    CListBox m_listBox;
    std::vector<Ky::KyvSelectionInfo> m_savedSelection;

    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeList();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The stored position, pushed into the work area of the nearest monitor.
    void RestorePosition();
    // The window's rectangle in screen coordinates; false without a window.
    bool GetWindowFrame(CRect& rect) const;
};
