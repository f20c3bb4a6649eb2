#pragma once
// The framework's document: one model, saved in the native format through the document archive, read from 3dm
// files; opening native files is the derived document's (OnOpenDocumentWithObserver).
#include <afxwin.h>

#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymModel;
class KywSerializeObserver;

class KywDocument : public CDocument {
    DECLARE_DYNCREATE(KywDocument)

public:
    KywDocument();
    ~KywDocument() override;

    boost::intrusive_ptr<KymModel> GetKymModel() const;
    void SetKymModel(boost::intrusive_ptr<KymModel> model);

    // Imports a 3dm file into the current model; a reader failure is shown in a message box and gives false.
    virtual bool Read3DM(wchar_t const* path);
    // Resets the model, the title and the modified flag and tells the views (hint 1).
    virtual void Initialize();
    // Opens a native file, telling `observer` (may be null) the progress and asking it whether to stop. Nothing can
    // be opened here: 0, and the document is left as it is.
    virtual BOOL OnOpenDocumentWithObserver(wchar_t const* path, KywSerializeObserver* observer);

    // Initialize, then OnOpenDocument.
    bool LoadNativeFile(wchar_t const* path);

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Writes a temporary file beside the target and puts it in place only when it is complete, so a failed save
    // leaves the old file as it was.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    boost::intrusive_ptr<KymModel> m_model;
};

}  // namespace Ky
