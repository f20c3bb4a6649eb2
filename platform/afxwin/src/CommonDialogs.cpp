/*
 * Runs the file, folder and colour dialogs with Qt widgets behind the Windows structures
 * OPENFILENAME and CHOOSECOLOR. DoModal either lets a supplied answer act on the dialog object or
 * asks KyMakeQtDialog for a widget, shows it through KyRunModalQtDialog and hands the outcome to
 * KyAccept. KyAccept checks the choice and copies it into the structure; when it refuses, the same
 * widget opens again. File paths are kept in full in m_paths, which the Get methods read, and are
 * also written to the caller-visible buffer.
 */
#include "afxwin/CommonDialogs.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "QtText.h"
#include "afxwin/WinApp.h"
#include "afxwin/WinThread.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFolderPickerDialog, CFileDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

namespace {

enum : UINT {
    IDS_KY_FILE_EXISTS = 0xF180,
    IDS_KY_FILE_NOT_FOUND,
    IDS_KY_PATH_NOT_FOUND,
};

// Each row holds the English and the Japanese text for one id. Message replaces %1 with the path,
// so both texts must keep it.
const kywin32::StringResource kFileDialogStrings[] = {
    {IDS_KY_FILE_EXISTS, L"%1 already exists.\nDo you want to replace it?", L"%1 は既に存在します。\n上書きしますか?"},
    {IDS_KY_FILE_NOT_FOUND, L"%1\nFile not found.\nCheck the file name and try again.",
     L"%1\nファイルが見つかりません。\nファイル名を確認して再実行してください。"},
    {IDS_KY_PATH_NOT_FOUND, L"%1\nPath does not exist.\nCheck the path and try again.",
     L"%1\nパスが存在しません。\nパスを確認して再実行してください。"},
};
KY_REGISTER_STRING_TABLE(kFileDialogStrings);

using KyWin::FromQt;
using KyWin::ToQt;

CString Message(UINT id, const CString& name)
{
    std::wstring text;
    kywin32::FindResourceString(id, text);
    CString s(text.c_str());
    s.Replace(L"%1", name);
    return s;
}

// Qt needs the top-level window as owner, while the given parent may be a child, hence window(). A
// null result makes a dialog without an owner.
QWidget* OwnerWidget(CWnd* parent)
{
    CWnd* owner = parent ? parent : AfxGetMainWnd();
    return owner && owner->KyWidget() ? owner->KyWidget()->window() : nullptr;
}

}  // namespace

// Shows the dialog with open(), which returns at once, and pumps the thread's messages here until
// it is hidden. The caller keeps ownership of the dialog. The QPointer notices if a dispatched
// message destroys it, and that counts as not accepted.
bool KyRunModalQtDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    bool quit = false;
    int quitCode = 0;
    CWinThread* thread = AfxGetThread();
    while (guard && guard->isVisible()) {
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT, which takes it off the queue. The dialog is rejected
        // and the quit is posted again below with its exit code, so an outer loop ends too: after
        // PostQuitMessage(3) it still sees 3.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            guard->reject();
            break;
        }
        if (!thread || !thread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (quit) ::PostQuitMessage(quitCode);
    return guard && guard->result() == QDialog::Accepted;
}

INT_PTR CCommonDialog::DoModal()
{
    m_bKyModal = true;
    m_bKyModalDone = false;
    // Cancel is the result unless something ends the dialog, which also covers a run with no
    // answer and no QApplication.
    m_nModalResult = IDCANCEL;
    if (KyDialogAnswer answer = KyTakeDialogAnswer()) {
        answer(*this);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QDialog* dialog = KyMakeQtDialog(OwnerWidget(m_pParentWnd));
        // A refused name (an existing file not to be replaced) opens the dialog again.
        while (!m_bKyModalDone && KyRunModalQtDialog(dialog))
            if (KyAccept(dialog)) EndDialog(IDOK);
        delete dialog;
    }
    m_bKyModal = false;
    return m_nModalResult;
}

// File dialogs.

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    // MAX_PATH * 4 gives 1040 characters, all zero. m_ofn.lpstrFile points into this vector, so
    // resizing it would leave the structure with a stale pointer.
    m_fileBuffer.assign(MAX_PATH * 4, L'\0');
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.nFilterIndex = 1;
    if (lpszDefExt) SetDefExt(lpszDefExt);
    if (lpszFileName) {
        m_strInitialName = lpszFileName;
        // At most 1039 characters are copied, so the zero fill always leaves a terminator.
        const size_t n = std::min<size_t>(std::wcslen(lpszFileName), m_fileBuffer.size() - 1);
        std::wmemcpy(m_fileBuffer.data(), lpszFileName, n);
    }
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        // Turns the filter into the NUL-separated form that KyQtFilters reads: "Text|*.txt||"
        // becomes "Text", "*.txt" and an empty string as the end mark. The structure points into
        // m_strFilter, so that string must stay unchanged afterwards.
        m_strFilter.Replace(L'|', L'\0');
        m_ofn.lpstrFilter = m_strFilter.GetString();
    }
}

void CFileDialog::SetDefExt(LPCTSTR lpsz)
{
    // The structure borrows the text of m_strDefExt, so the member has to be set first. The
    // extension is given without a dot, since KyChoose adds one; null or empty switches the
    // addition off.
    m_strDefExt = lpsz ? lpsz : L"";
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

std::vector<CString> CFileDialog::KyQtFilters() const
{
    std::vector<CString> filters;
    if (!m_ofn.lpstrFilter) return filters;
    // Pairs of NUL-terminated strings, ended by an empty one.
    const wchar_t* p = m_ofn.lpstrFilter;
    while (*p) {
        const CString description(p);
        p += description.GetLength() + 1;
        if (!*p) break;
        CString patterns(p);
        p += patterns.GetLength() + 1;
        patterns.Replace(L";", L" ");
        filters.push_back(description + L" (" + patterns + L")");
    }
    return filters;
}

// Prefers an explicit initial directory, then the existing folder of an absolute initial name,
// then the current directory. KyChoose resolves relative names against the same folder.
CString CFileDialog::KyInitialFolder() const
{
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) return m_ofn.lpstrInitialDir;
    const QFileInfo initial(QString::fromWCharArray(m_ofn.lpstrFile ? m_ofn.lpstrFile : L""));
    if (initial.isAbsolute() && initial.dir().exists()) return FromQt(initial.absolutePath());
    return FromQt(QDir::currentPath());
}

// Checks every path before storing any: one refusal returns FALSE with m_paths and the structure
// untouched. On success it stores the result and ends the dialog.
BOOL CFileDialog::KyChoose(const std::vector<CString>& paths, int nFilterIndex)
{
    if (paths.empty()) return FALSE;
    std::vector<CString> chosen;
    const QDir folder(ToQt(KyInitialFolder()));
    for (const CString& p : paths) {
        QString path = ToQt(p);
        if (QFileInfo(path).isRelative()) path = folder.absoluteFilePath(path);
        // A name without an extension gets the default one.
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).exists())
            path += QLatin1Char('.') + QString::fromWCharArray(m_ofn.lpstrDefExt);
        // Built after the extension is added, so checks and prompts see the final name: "report"
        // with default "txt" is tested as "report.txt", unless a file called "report" already
        // exists.
        const QFileInfo info(path);
        const CString name = FromQt(QDir::toNativeSeparators(path));
        if ((m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !info.dir().exists()) {
            AfxMessageBox(Message(IDS_KY_PATH_NOT_FOUND, name), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        // Only opening demands an existing file, and a folder doesn't count as one. The overwrite
        // question below is for saving only, and any answer but IDYES refuses the name.
        if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !info.isFile()) {
            AfxMessageBox(Message(IDS_KY_FILE_NOT_FOUND, name), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && info.exists() &&
            AfxMessageBox(Message(IDS_KY_FILE_EXISTS, name), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
        chosen.push_back(FromQt(info.absoluteFilePath()));
    }
    // KyAccept passes the list position plus 1, so an unknown filter (-1) arrives as 0 and leaves
    // the old index alone.
    if (nFilterIndex > 0) m_ofn.nFilterIndex = static_cast<DWORD>(nFilterIndex);
    KyStoreResult(chosen);
    EndDialog(IDOK);
    return TRUE;
}

// The list must not be empty, as front() is read at once; KyChoose rejects an empty list and
// KyChooseFolder passes exactly one path.
void CFileDialog::KyStoreResult(const std::vector<CString>& paths)
{
    m_paths = paths;
    // The structure's buffer as Windows fills it: one path, or the folder and then the names, NUL-separated.
    std::wstring buffer;
    if (paths.size() == 1 || !(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        buffer = paths.front().GetString();
    } else {
        // The folder is taken from the first path: "/d/a.txt" and "/d/b.txt" give "/d", "a.txt"
        // and "b.txt", each followed by a NUL.
        buffer = FromQt(QFileInfo(ToQt(paths.front())).absolutePath()).GetString();
        for (const CString& p : paths) {
            buffer.push_back(L'\0');
            buffer += FromQt(QFileInfo(ToQt(p)).fileName()).GetString();
        }
    }
    buffer.push_back(L'\0');
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // The text already ends in a NUL, so one more after it gives the double NUL that closes a
        // multiple selection. A result too long for the buffer is cut there, but m_paths keeps it
        // whole.
        const size_t n = std::min<size_t>(buffer.size(), m_ofn.nMaxFile - 1);
        std::wmemcpy(m_ofn.lpstrFile, buffer.data(), n);
        m_ofn.lpstrFile[n] = 0;
        if (n < m_ofn.nMaxFile - 1) m_ofn.lpstrFile[n + 1] = 0;
    }
    const QFileInfo first(ToQt(paths.front()));
    // Offsets count from the start of the path: for "/d/a.txt" the folder has 2 characters, so the
    // name starts at 3 and, with the dot at 1 in the name, the extension at 5. No dot gives 0.
    m_ofn.nFileOffset = static_cast<WORD>(first.absolutePath().size() + 1);
    const qsizetype dot = first.fileName().lastIndexOf(QLatin1Char('.'));
    m_ofn.nFileExtension = dot < 0 ? 0 : static_cast<WORD>(m_ofn.nFileOffset + dot + 1);
}

CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : m_paths.front();
}
CString CFileDialog::GetFileName() const
{
    return m_paths.empty() ? CString() : FromQt(QFileInfo(ToQt(m_paths.front())).fileName());
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    // The last dot counts: "a.tar.gz" has the extension "gz" and, in GetFileTitle, the title
    // "a.tar".
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    return m_paths.empty() ? CString() : FromQt(QFileInfo(ToQt(m_paths.front())).absolutePath());
}

POSITION CFileDialog::GetStartPosition() const
{
    // A POSITION is the index plus 1, which leaves null free to mean the end. With two paths
    // GetNextPathName sees 1, then 2, then sets null.
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const size_t i = static_cast<size_t>(reinterpret_cast<intptr_t>(pos)) - 1;
    if (!pos || i >= m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    pos = i + 1 < m_paths.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 2)) : nullptr;
    return m_paths[i];
}

QDialog* CFileDialog::KyMakeQtDialog(QWidget* parent)
{
    KyWin::UseQtTranslations();
    auto* dialog = new QFileDialog(parent);
    // Qt's own dialog, so the thread's messages keep flowing; the checks are ours (KyChoose).
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile lets the user enter a name that doesn't exist yet, for saving or when an existing
    // file isn't required.
    dialog->setFileMode(!m_bOpenFileDialog                     ? QFileDialog::AnyFile
                        : (m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                        : (m_ofn.Flags & OFN_FILEMUSTEXIST)    ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    if (m_ofn.lpstrTitle) dialog->setWindowTitle(QString::fromWCharArray(m_ofn.lpstrTitle));
    QStringList filters;
    for (const CString& f : KyQtFilters()) filters << ToQt(f);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // nFilterIndex counts from 1 and the Qt list from 0. An index out of range leaves Qt's own
        // choice of filter.
        const int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < filters.size()) dialog->selectNameFilter(filters[index]);
    }
    dialog->setDirectory(ToQt(KyInitialFolder()));
    const QString initial = QString::fromWCharArray(m_ofn.lpstrFile ? m_ofn.lpstrFile : L"");
    // Only the name is passed, because the folder was set just above.
    if (!initial.isEmpty()) dialog->selectFile(QFileInfo(initial).fileName());
    return dialog;
}

BOOL CFileDialog::KyAccept(QDialog* dialog)
{
    // The cast relies on the dialog coming from this class's KyMakeQtDialog.
    auto* files = static_cast<QFileDialog*>(dialog);
    std::vector<CString> paths;
    for (const QString& f : files->selectedFiles()) paths.push_back(FromQt(f));
    const int filter = static_cast<int>(files->nameFilters().indexOf(files->selectedNameFilter())) + 1;
    m_bKyModalDone = false;
    if (!KyChoose(paths, filter)) return FALSE;
    m_bKyModalDone = false;  // DoModal ends the run
    return TRUE;
}

// Folder picker.

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD dwFlags, CWnd* pParentWnd, DWORD, BOOL)
    : CFileDialog(TRUE, nullptr, lpszFolder, dwFlags | OFN_PATHMUSTEXIST, nullptr, pParentWnd)
{
    if (lpszFolder) m_strInitialName = lpszFolder;
}

// Accepts an existing directory only and bypasses KyChoose, so no default extension is added to a
// folder name. Null is treated as an empty name, which is refused with a message.
BOOL CFolderPickerDialog::KyChooseFolder(LPCTSTR lpszFolder)
{
    const QFileInfo info(QString::fromWCharArray(lpszFolder ? lpszFolder : L""));
    if (!info.isDir()) {
        AfxMessageBox(Message(IDS_KY_PATH_NOT_FOUND, lpszFolder ? lpszFolder : L""), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    KyStoreResult({FromQt(info.absoluteFilePath())});
    EndDialog(IDOK);
    return TRUE;
}

QDialog* CFolderPickerDialog::KyMakeQtDialog(QWidget* parent)
{
    KyWin::UseQtTranslations();
    auto* dialog = new QFileDialog(parent);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    if (m_ofn.lpstrTitle) dialog->setWindowTitle(QString::fromWCharArray(m_ofn.lpstrTitle));
    // The dialog opens inside the initial folder rather than selecting it in its parent.
    if (!m_strInitialName.IsEmpty()) dialog->setDirectory(ToQt(m_strInitialName));
    return dialog;
}

BOOL CFolderPickerDialog::KyAccept(QDialog* dialog)
{
    const QStringList dirs = static_cast<QFileDialog*>(dialog)->selectedFiles();
    if (dirs.isEmpty() || !KyChooseFolder(FromQt(dirs.front()))) return FALSE;
    m_bKyModalDone = false;
    return TRUE;
}

// Colour dialog.

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One array for all colour dialogs that keep the default pointer, so custom colours chosen in
    // one appear in the next for as long as the program runs.
    static COLORREF colors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                  0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cc.lStructSize = sizeof(CHOOSECOLOR);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags | (clrInit != 0 ? CC_RGBINIT : 0);
    m_cc.rgbResult = clrInit;
}

void CColorDialog::KyChoose(COLORREF clr)
{
    // Keeps the 24 colour bits and drops the top byte: 0x12345678 is stored as 0x345678.
    m_cc.rgbResult = clr & 0xFFFFFF;
    EndDialog(IDOK);
}

QDialog* CColorDialog::KyMakeQtDialog(QWidget* parent)
{
    // A COLORREF has red in the low byte: 0x336699 is red 0x99, green 0x66, blue 0x33. The start
    // colour is read whether or not CC_RGBINIT is set.
    const COLORREF c = m_cc.rgbResult;
    auto* dialog = new QColorDialog(
        QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)),
        parent);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps its custom colours globally, so they are loaded from the caller's array each time.
    // A null array leaves Qt's own in place.
    for (int i = 0; i < 16 && m_cc.lpCustColors; ++i) {
        const COLORREF k = m_cc.lpCustColors[i];
        QColorDialog::setCustomColor(i, QColor(static_cast<int>(k & 0xFF), static_cast<int>((k >> 8) & 0xFF),
                                               static_cast<int>((k >> 16) & 0xFF)));
    }
    return dialog;
}

BOOL CColorDialog::KyAccept(QDialog* dialog)
{
    const QColor c = static_cast<QColorDialog*>(dialog)->selectedColor();
    // Edited custom colours are copied back only here, after acceptance. Those changed before a
    // cancel are overwritten from the array when the next dialog with an array is made.
    for (int i = 0; i < 16 && m_cc.lpCustColors; ++i) {
        const QColor k = QColorDialog::customColor(i);
        m_cc.lpCustColors[i] = RGB(k.red(), k.green(), k.blue());
    }
    m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
    return TRUE;
}
