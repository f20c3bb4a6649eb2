// The grid's texts saved to and loaded from a delimited text file: one line per row, fixed rows and columns
// included, no quoting.
#include <filesystem>
#include <system_error>
#include <vector>

#include "kyui/gridctrl/GridCtrl.h"
#include "kywin32/Utf16.h"

namespace KyUI {

namespace {

// The fields of one line: every separator ends a field, so a separator at the end gives a last empty field and
// an empty line one empty field.
std::vector<CString> SplitLine(const CString& line, TCHAR chSeparator)
{
    std::vector<CString> tokens;
    const wchar_t* p = line.GetString();
    const wchar_t* end = p + line.GetLength();
    for (;;) {
        const wchar_t* q = p;
        while (q < end && *q != chSeparator) ++q;
        tokens.emplace_back(p, static_cast<int>(q - p));
        if (q == end) break;
        p = q + 1;
    }
    return tokens;
}

}  // namespace

// Written to a temporary beside the file and renamed over it only when complete, so that a failed save keeps
// the old file.
BOOL CGridCtrl::Save(LPCTSTR filename, TCHAR chSeparator)
{
    const CString strTemp = CString(filename) + L".saving";
    CStdioFile File;
    CFileException ex;
    if (!File.Open(strTemp, CFile::modeWrite | CFile::modeCreate | CFile::typeText, &ex)) {
        ex.m_strFileName = filename;
        ex.ReportError(MB_OK);
        return FALSE;
    }
    try {
        const int nNumColumns = GetColumnCount();
        const CString strSeparator(chSeparator, 1);
        for (int i = 0; i < GetRowCount(); i++)
            for (int j = 0; j < nNumColumns; j++) {
                File.WriteString(GetItemText(i, j));
                File.WriteString(j == nNumColumns - 1 ? CString(L"\n") : strSeparator);
            }
        File.Close();
    } catch (CFileException* e) {
        e->Delete();
        File.Abort();
        CFile::Remove(strTemp);
        AfxMessageBox(L"Unable to save grid list", MB_OK);
        return FALSE;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(kywin32::PathToUtf8(strTemp.GetString())),
                            std::filesystem::path(kywin32::PathToUtf8(filename)), error);
    if (error) {
        std::filesystem::remove(std::filesystem::path(kywin32::PathToUtf8(strTemp.GetString())), error);
        AfxMessageBox(L"Unable to save grid list", MB_OK);
        return FALSE;
    }
    return TRUE;
}

// Lines are read whole, however long.
BOOL CGridCtrl::Load(LPCTSTR filename, TCHAR chSeparator)
{
    if (GetVirtualMode()) return FALSE;
    CStdioFile File;
    CFileException ex;
    if (!File.Open(filename, CFile::modeRead | CFile::typeText, &ex)) {
        ex.ReportError(MB_OK);
        return FALSE;
    }
    DeleteAllItems();
    try {
        CString line;
        if (File.ReadString(line))
            for (const CString& token : SplitLine(line, chSeparator))
                InsertColumn(token, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
        for (int nRow = 1; File.ReadString(line); nRow++) {
            const std::vector<CString> tokens = SplitLine(line, chSeparator);
            InsertRow(tokens[0], -1);
            for (int k = 1; k < static_cast<int>(tokens.size()) && k < GetColumnCount(); k++)
                SetItemText(nRow, k, tokens[k]);
        }
        AutoSizeColumns(static_cast<UINT>(GetAutoSizeStyle()));
        File.Close();
    } catch (CFileException* e) {
        e->Delete();
        File.Abort();
        AfxMessageBox(L"Unable to load grid data", MB_OK);
        return FALSE;
    }
    return TRUE;
}

}  // namespace KyUI
