#pragma once
// The OLE clipboard and drag and drop over Qt: global memory blocks, a shared memory file, data sources and
// data objects over QMimeData, drop targets over a widget's drag events and DoDragDrop over QDrag. A test
// answers DoDragDrop through KySetDragDropHook instead of a modal drag.
#include <functional>
#include <map>
#include <memory>

#include "afxwin/Wnd.h"
#include "afxwin/WndScroll.h"

class QMimeData;
class QObject;

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000

// Global memory: a handle to a block of bytes that stays put while locked (here it always stays put).
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);

// OLE needs no start here; TRUE.
BOOL AfxOleInit();

// A memory file whose block becomes a global memory block.
class CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)
public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
    ~CSharedFile() override;
    // The written bytes as a new global block (the caller owns it); the file is emptied. NULL when empty.
    HGLOBAL Detach();

private:
    UINT m_nAllocFlags;
};

// Data offered under clipboard formats; SetClipboard and DoDragDrop put it on Qt's clipboard or drag.
class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;
    // The source takes the block.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    // Hands the data to the clipboard; the clipboard owns the source from now on (it is deleted here).
    void SetClipboard();
    // A modal drag of the data; the effect the target chose (DROPEFFECT_NONE when cancelled).
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, void* pDropSource = nullptr);
    void Empty();
    // Qt side: the data as mime data (text/plain from the wide text, else from CF_TEXT); the caller owns it.
    QMimeData* KyMakeMimeData() const;

private:
    std::map<CLIPFORMAT, HGLOBAL> m_data;
};

// Data received from the clipboard or a drop.
class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject();
    BOOL AttachClipboard();
    void Release();
    BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;
    // A new block with the data of the format (CF_TEXT: code-page bytes, CF_UNICODETEXT: wide characters, each
    // with its terminating NUL); the caller frees it. NULL when the format is not there.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat) const;
    // Qt side: a drop's data (not owned).
    void KyAttach(const QMimeData* pData);

private:
    const QMimeData* m_pData = nullptr;
};

// Receives the drags over one window: the virtuals get the window, the data, MK_ key state and a client point.
class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);
    // Internal: the widget's event filter went (with the widget or by Revoke).
    void KyFilterGone()
    {
        m_pKyFilter = nullptr;
        m_pKyWnd = nullptr;
    }

protected:
    CWnd* m_pKyWnd = nullptr;
    QObject* m_pKyFilter = nullptr;
};

// Tests: DoDragDrop calls the hook with the dragged data and the allowed effects instead of running a modal
// drag; its answer is the effect. An empty hook restores the modal drag.
using KyDragDropHook = std::function<DROPEFFECT(const QMimeData& data, DROPEFFECT allowed)>;
void KySetDragDropHook(KyDragDropHook hook);
