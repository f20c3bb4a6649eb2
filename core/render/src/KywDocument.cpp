#include "kyrender/KywDocument.h"

#include <KymArchive.h>
#include <kyexchange/KyxRhinoIO.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymModel.h>

#include <exception>
#include <string>

#include "kyrender/KywBackIteratorResolver.h"
#include "kyrender/KywSerializeStack.h"

namespace Ky {

IMPLEMENT_DYNCREATE(KywDocument, CDocument)
// No handlers of its own (an empty map leaves the macro's class typedef unused).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
BEGIN_MESSAGE_MAP(KywDocument, CDocument)
END_MESSAGE_MAP()
#pragma GCC diagnostic pop

namespace {

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(CCmdTarget& target) : m_target(target) { m_target.BeginWaitCursor(); }
    ~WaitCursor() { m_target.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CCmdTarget& m_target;
};

// A name beside `path` that no other save uses.
std::wstring TemporaryNameBeside(const std::wstring& path)
{
    UUID uuid{};
    UuidCreate(&uuid);
    wchar_t text[40] = {0};
    StringFromGUID2(uuid, text, 40);
    return path + L"." + text + L".tmp";
}

// Runs the storing on a thread with the serialize stack while the calling thread waits; what it throws is
// thrown again here.
void StoreOnSerializeStack(KywDocument& document, KymArchive& archive)
{
    struct Job {
        KywDocument* pDocument;
        KymArchive* pArchive;
        std::exception_ptr error;
    } job{&document, &archive, nullptr};
    auto run = [](LPVOID param) -> UINT {
        auto& j = *static_cast<Job*>(param);
        try {
            j.pDocument->Serialize(*j.pArchive);
            j.pArchive->Close();
        } catch (CException* e) {
            j.error = std::make_exception_ptr(e);
        } catch (...) {
            j.error = std::current_exception();
        }
        return 0;
    };
    CWinThread* thread =
        AfxBeginThread(run, &job, THREAD_PRIORITY_NORMAL, KywSerializeThreadStackSize, CREATE_SUSPENDED);
    if (!thread) AfxThrowMemoryException();
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    thread->KyWaitForExit();
    delete thread;
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace

KywDocument::KywDocument() : m_model(KymModel::CreateModel()) {}

KywDocument::~KywDocument() = default;

boost::intrusive_ptr<KymModel> KywDocument::GetKymModel() const
{
    return m_model;
}

void KywDocument::SetKymModel(boost::intrusive_ptr<KymModel> model)
{
    m_model = std::move(model);
}

void KywDocument::Initialize()
{
    m_model->Initialize();
    if (CDocTemplate* pTemplate = GetDocTemplate()) pTemplate->SetDefaultTitle(this);
    UpdateAllViews(nullptr, 1, nullptr);
    SetModifiedFlag(FALSE);
}

BOOL KywDocument::OnOpenDocumentWithObserver(wchar_t const*, KywSerializeObserver*)
{
    return FALSE;
}

bool KywDocument::LoadNativeFile(wchar_t const* path)
{
    Initialize();
    return OnOpenDocument(path) != FALSE;
}

BOOL KywDocument::OnNewDocument()
{
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

BOOL KywDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    return OnOpenDocumentWithObserver(lpszPathName, nullptr);
}

void KywDocument::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObject(m_model.get());
        return;
    }
    KymModel* pModel = nullptr;
    ar >> pModel;
    // A file whose model record is null has no document in it; the current model stays.
    if (!pModel)
        AfxThrowArchiveException(CArchiveException::badClass,
                                 ar.GetFile() ? ar.GetFile()->GetFilePath().GetString() : nullptr);
    boost::intrusive_ptr<KymModel> model(pModel);
    KywBackIteratorResolver::Resolve(*model);
    m_model = std::move(model);
}

BOOL KywDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    const std::wstring target(lpszPathName);
    const std::wstring temporary = TemporaryNameBeside(target);
    CFileException fileException;
    CFile* pFile =
        GetFile(temporary.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fileException);
    if (!pFile) {
        fileException.m_strFileName = lpszPathName;
        ReportSaveLoadException(lpszPathName, &fileException, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }

    // On any way out before the rename: the file is aborted and the temporary removed, the old file stays.
    auto abandon = [&] {
        if (pFile) ReleaseFile(pFile, TRUE);
        DeleteFileW(temporary.c_str());
    };
    try {
        WaitCursor wait(*this);
        KymArchive archive(pFile, CArchive::store | CArchive::bNoFlushOnDelete, 4096, nullptr);
        archive.m_pDocument = this;
        archive.m_bForceFlat = FALSE;
        StoreOnSerializeStack(*this, archive);
        pFile->Flush();  // on the disk before it replaces the old file
        CFile* pClosing = pFile;
        pFile = nullptr;  // released here, whether its close succeeds or throws
        try {
            ReleaseFile(pClosing, FALSE);
        } catch (...) {
            ReleaseFile(pClosing, TRUE);
            throw;
        }
    } catch (CException* e) {
        abandon();
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    } catch (...) {
        // Not a framework exception: the caller's to handle.
        abandon();
        throw;
    }

    if (!MoveFileExW(temporary.c_str(), lpszPathName, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        ReportSaveLoadException(lpszPathName, nullptr, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

bool KywDocument::Read3DM(wchar_t const* path)
{
    WaitCursor wait(*this);
    KyxRhinoIO reader(0.01, false, false, false, false);
    try {
        reader.Import(path, m_model, nullptr, nullptr);
        SetModifiedFlag(TRUE);
        return true;
    } catch (const std::exception& e) {
        std::wstring text;
        ConvertMBS2Unicode(e.what(), text);
        AfxMessageBox(text.c_str(), MB_OK, 0);
        return false;
    }
}

}  // namespace Ky
