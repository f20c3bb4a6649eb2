#pragma once
// The common dialogs: file open and save, folder picker and colour, on Qt's dialogs (run in the thread's
// message loop like CDialog::DoModal). Tests answer them through KyQueueDialogAnswer with KyChoose.
#include <vector>

#include "afxcoll.h"
#include "afxwin/Dialog.h"

class QDialog;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
} OPENFILENAME, *LPOPENFILENAME;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLOR, *LPCHOOSECOLOR;

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd) : CDialog(static_cast<UINT>(0), pParentWnd) {}
    INT_PTR DoModal() override;

protected:
    // The Qt dialog of a run without an answer; accepted or not (the result is read by KyAccept).
    virtual QDialog* KyMakeQtDialog(QWidget* parent) = 0;
    // The user accepted the Qt dialog: take its result; FALSE keeps the dialog open (a refused name).
    virtual BOOL KyAccept(QDialog* dialog) = 0;
};

// Runs a Qt dialog modally while the thread's messages flow; true when it was accepted.
bool KyRunModalQtDialog(QDialog* dialog);

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: "Description|*.ext;*.ext2|...||"; lpszFileName: the initial name (or path).
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
    void SetDefExt(LPCTSTR lpsz);

    // What the user picks (tests): names relative to the initial folder are made absolute, the default
    // extension is added, and the checks of the flags run (overwrite prompt, file must exist). TRUE when the
    // dialog ended with IDOK.
    BOOL KyChoose(const std::vector<CString>& paths, int nFilterIndex = 0);
    BOOL KyChoose(LPCTSTR lpszPath) { return KyChoose(std::vector<CString>{lpszPath}); }
    // The filter as Qt names it ("Description (*.ext *.ext2)"), in order.
    std::vector<CString> KyQtFilters() const;
    CString KyInitialFolder() const;

protected:
    QDialog* KyMakeQtDialog(QWidget* parent) override;
    BOOL KyAccept(QDialog* dialog) override;
    void KyStoreResult(const std::vector<CString>& paths);
    CString m_strFilter;  // '|' turned into NUL, as the structure holds it
    CString m_strDefExt;
    CString m_strInitialName;
    std::vector<wchar_t> m_fileBuffer;
    std::vector<CString> m_paths;
};

class CFolderPickerDialog : public CFileDialog {
    DECLARE_DYNAMIC(CFolderPickerDialog)
public:
    explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr,
                                 DWORD dwSize = 0, BOOL fNonFileSystemFolders = FALSE);
    // The folder must exist.
    BOOL KyChooseFolder(LPCTSTR lpszFolder);

protected:
    QDialog* KyMakeQtDialog(QWidget* parent) override;
    BOOL KyAccept(QDialog* dialog) override;
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    CHOOSECOLOR m_cc{};
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    static COLORREF* GetSavedCustomColors();
    // The colour the user picks (tests); ends the dialog with IDOK.
    void KyChoose(COLORREF clr);

protected:
    QDialog* KyMakeQtDialog(QWidget* parent) override;
    BOOL KyAccept(QDialog* dialog) override;
};
