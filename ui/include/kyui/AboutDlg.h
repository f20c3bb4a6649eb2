#pragma once
// About boxes that fill themselves from the running program's version block: its description and product version,
// its legal text, and its icon.
#include <afxwin.h>

#include "kyfoundation/VersionInfo.h"

namespace KyUI {

class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    enum { IDD = 100 };
    // `language`: the version block's language to read (0x0411 Japanese, 0x0409 English).
    CAboutDlg(UINT iconId, WORD language, CWnd* parent = nullptr);
    INT_PTR DoModal() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    UINT m_nIconId;
    CStatic m_icon;
    CStatic m_title;
    CStatic m_legal;
    LANGANDCODEPAGE m_lang;
};

// The same on Prof-UIS controls, in the thread's preferred UI language: English when its first language is
// another than Japanese, else Japanese.
class CExtAboutDlg : public CExtNCW<CExtResizableDialog> {
    DECLARE_DYNAMIC(CExtAboutDlg)
public:
    enum { IDD = 100 };
    explicit CExtAboutDlg(UINT iconId, CWnd* parent = nullptr);
    INT_PTR DoModal() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CExtLabel m_icon;
    CExtLabel m_title;
    CExtLabel m_legal;
    CExtButton m_ok;
    UINT m_nIconId;
    LANGANDCODEPAGE m_lang;
};

// 0x0411 unless the thread's first preferred UI language has a primary language other than Japanese (0x0409).
WORD GetAboutLanguage();

}  // namespace KyUI
