/*
 * Prints to PDF files: a printer DC is a painter DC over a QPdfWriter, and a table keyed by the DC
 * handle finds the job behind it. CPrintDialog takes the output path, from KyChoose or from a Qt
 * save dialog, and makes the DC from it. StartDocW, StartPage, EndPage and EndDoc then follow in
 * that order on that handle. The painter runs from the creation of the DC until EndDoc or
 * AbortDoc, so one DC prints one document, and the job stays in the table until EndPrintJob drops
 * it.
 */
#include "afxwin/Print.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStyleHints>
#include <clocale>
#include <cwchar>
#include <map>
#include <memory>

#include "GdiPrivate.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {

// One PDF file being printed: the writer, the painter that the DC draws with and the page count.
struct PrintJob {
    QString path;
    // Declared before the painter and so destroyed after it: a painter must not outlive the device
    // it draws on.
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    int pages = 0;
    bool inDoc = false;
};

std::map<HDC, std::unique_ptr<PrintJob>>& Jobs()
{
    static std::map<HDC, std::unique_ptr<PrintJob>> jobs;
    return jobs;
}

// Null for a handle with no job, which the print calls answer with 0.
PrintJob* JobOf(HDC hdc)
{
    auto it = Jobs().find(hdc);
    return it == Jobs().end() ? nullptr : it->second.get();
}

// Ends the painting: the state the DC saved when it was made is given back first.
bool EndPainting(PrintJob& job)
{
    if (!job.painter->isActive()) return true;
    job.painter->restore();
    return job.painter->end();
}

}  // namespace

namespace KyGdi {

void EndPrintJob(HDC hdc)
{
    auto it = Jobs().find(hdc);
    if (it == Jobs().end()) return;
    // The deleted DC has given back its saved state already.
    if (it->second->painter->isActive()) it->second->painter->end();
    Jobs().erase(it);
}

const QPaintDevice* PrinterDevice(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    return job ? job->writer.get() : nullptr;
}

}  // namespace KyGdi

HDC KyCreatePdfPrinterDC(LPCTSTR lpszPath)
{
    if (!lpszPath || !*lpszPath) return nullptr;
    auto job = std::make_unique<PrintJob>();
    job->path = QString::fromWCharArray(lpszPath);
    job->writer = std::make_unique<QPdfWriter>(job->path);
    job->writer->setResolution(300);
    job->writer->setPageSize(QPageSize(QPageSize::A4));
    job->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    job->painter = std::make_unique<QPainter>();
    // On an early return the local job still owns the writer and the painter and frees both; only
    // a finished DC enters the table.
    if (!job->painter->begin(job->writer.get())) return nullptr;
    HDC hdc = KyCreatePainterDC(job->painter.get());
    if (!hdc) return nullptr;
    KyGdi::DCOf(hdc)->printer = true;
    Jobs()[hdc] = std::move(job);
    return hdc;
}

int StartDocW(HDC hdc, const DOCINFOW* lpdi)
{
    PrintJob* job = JobOf(hdc);
    // The painter is inactive after EndDoc or AbortDoc, so a second document on the same DC is
    // refused.
    if (!job || job->inDoc || !job->painter->isActive()) return 0;
    if (lpdi && lpdi->lpszDocName) job->writer->setTitle(QString::fromWCharArray(lpdi->lpszDocName));
    job->inDoc = true;
    job->pages = 0;
    return 1;
}

int StartPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inDoc) return 0;
    // The writer starts with its first page ready, so only later pages ask for a new one: three
    // StartPage calls make two newPage calls.
    if (job->pages > 0 && !job->writer->newPage()) return 0;
    ++job->pages;
    return 1;
}

int EndPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    return job && job->inDoc ? 1 : 0;
}

int EndDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inDoc) return 0;
    job->inDoc = false;
    return EndPainting(*job) ? 1 : 0;
}

// A PDF cannot be taken back half written: the file is removed.
int AbortDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job) return 0;
    job->inDoc = false;
    // Painting ends first, so the writer has finished with the file before it is removed.
    EndPainting(*job);
    QFile::remove(job->path);
    return 1;
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFOW di{};
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bSetupOnly(bPrintSetupOnly)
{
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() = default;

HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = KyCreatePdfPrinterDC(m_strKyPath);
    return m_pd.hDC;
}

BOOL CPrintDialog::KyChoose(LPCTSTR lpszPdfPath)
{
    if (!lpszPdfPath || !*lpszPdfPath) return FALSE;
    m_strKyPath = lpszPdfPath;
    // A failed DC returns before EndDialog, with the path already stored.
    if (!m_bSetupOnly && (m_pd.Flags & PD_RETURNDC) && !CreatePrinterDC()) return FALSE;
    EndDialog(IDOK);
    return TRUE;
}

QDialog* CPrintDialog::KyMakeQtDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setOptions(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    return dialog;
}

BOOL CPrintDialog::KyAccept(QDialog* dialog)
{
    // The cast is unchecked: the dialog has to be the QFileDialog from KyMakeQtDialog.
    const QStringList files = static_cast<QFileDialog*>(dialog)->selectedFiles();
    if (files.isEmpty()) return FALSE;
    m_strKyPath = CString(files.front().toStdWString().c_str());
    if (!m_bSetupOnly && (m_pd.Flags & PD_RETURNDC) && !CreatePrinterDC()) return FALSE;
    return TRUE;
}

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    delete m_pPD;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    std::tm local{};
    localtime_r(&m_time, &local);
    // wcsftime returns 0 when the text and its terminator do not fit here, and the result is then
    // an empty string.
    wchar_t buffer[256];
    // The user's locale for the names and the order, as Windows formats with the user's settings.
    const std::size_t n = std::wcsftime(buffer, 256, lpszFormat ? lpszFormat : L"%c", &local);
    return CString(buffer, static_cast<int>(n));
}

int COleDateTime::GetYear() const
{
    std::tm local{};
    localtime_r(&m_time, &local);
    // tm_year counts from 1900, so 124 is 2024.
    return local.tm_year + 1900;
}

UINT GetDoubleClickTime()
{
    // Style hints need a GUI application; without one, or with a plain QCoreApplication, the fixed
    // 500 ms are returned.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return 500;
}
