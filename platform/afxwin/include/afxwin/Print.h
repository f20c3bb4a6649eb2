#pragma once
// Printing over Qt: the print dialog chooses a PDF file (the only printer here), whose printer DC draws through a
// QPainter on a QPrinter; the print information of the MFC printing protocol; the date and time of a footer.
#include <ctime>

#include "afxwin/CommonDialogs.h"
#include "afxwin/DC.h"

class QPrinter;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_USEDEVMODECOPIES 0x00040000

typedef struct tagPDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HANDLE hDevMode;
    HANDLE hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
} PRINTDLG, *LPPRINTDLG;

// The printer chosen is a PDF file; its DC (GetPrinterDC, CreatePrinterDC) is the caller's to delete
// (DeleteDC), which also ends an unfinished job.
class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    PRINTDLG m_pd{};
    // The DC of the chosen printer; made on IDOK.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    HDC CreatePrinterDC();
    CString GetDeviceName() const { return L"PDF"; }
    BOOL PrintAll() const { return (m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) == 0; }
    int GetCopies() const { return 1; }
    // The PDF file printed to (tests): ends the dialog with IDOK.
    BOOL KyChoose(LPCTSTR lpszPdfPath);
    const CString& KyOutputPath() const { return m_strKyPath; }

protected:
    QDialog* KyMakeQtDialog(QWidget* parent) override;
    BOOL KyAccept(QDialog* dialog) override;

private:
    CString m_strKyPath;
    BOOL m_bSetupOnly;
};

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;
    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
};

// A printer DC on a PDF file (the DC of CPrintDialog); NULL when the file cannot be written.
HDC KyCreatePdfPrinterDC(LPCTSTR lpszPath);

class COleDateTime {
public:
    COleDateTime() = default;
    explicit COleDateTime(std::time_t t) : m_time(t) {}
    static COleDateTime GetCurrentTime() { return COleDateTime(std::time(nullptr)); }
    // strftime's formats in the user's locale ("%c": the locale's date and time).
    CString Format(LPCTSTR lpszFormat) const;
    int GetYear() const;

private:
    std::time_t m_time = 0;
};

// The double-click time of the desktop, in milliseconds.
UINT GetDoubleClickTime();
