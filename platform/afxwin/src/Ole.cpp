#include "afxwin/Ole.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "kywin32/CodePage.h"

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

struct GlobalBlock {
    std::vector<unsigned char> bytes;
};

std::mutex g_globalsLock;
std::unordered_set<GlobalBlock*> g_globals;

GlobalBlock* Block(HGLOBAL h)
{
    std::lock_guard<std::mutex> lock(g_globalsLock);
    auto* b = static_cast<GlobalBlock*>(h);
    return g_globals.count(b) ? b : nullptr;
}

// Each format travels under a mime type of its own, so that its bytes come back unchanged in this process.
QString FormatMime(CLIPFORMAT cf)
{
    return QStringLiteral("application/x-ky-clipformat-%1").arg(cf);
}

QString WideToQt(const wchar_t* text, std::size_t n)
{
    return QString::fromWCharArray(text, static_cast<qsizetype>(n));
}

std::string ToCodePage(const std::wstring& wide)
{
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::wstring FromCodePage(const char* bytes, std::size_t size)
{
    if (size == 0) return {};
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), out.data(), n);
    return out;
}

HGLOBAL NewBlock(const void* data, std::size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (h && size) std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    return h;
}

KyDragDropHook g_dragDropHook;

DWORD KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    DWORD keys = 0;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    return keys;
}

Qt::DropAction ActionOf(DROPEFFECT effect)
{
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

DROPEFFECT EffectOf(Qt::DropAction action)
{
    switch (action) {
        case Qt::MoveAction:
        case Qt::TargetMoveAction:
            return DROPEFFECT_MOVE;
        case Qt::CopyAction:
            return DROPEFFECT_COPY;
        case Qt::LinkAction:
            return DROPEFFECT_LINK;
        default:
            return DROPEFFECT_NONE;
    }
}

// Turns the widget's drag events into the drop target's calls.
class DropFilter : public QObject {
public:
    DropFilter(COleDropTarget* target, CWnd* wnd, QWidget* widget) : QObject(widget), m_target(target), m_wnd(wnd) {}
    ~DropFilter() override { m_target->KyFilterGone(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* e = static_cast<QDragMoveEvent*>(event);
                COleDataObject data;
                data.KyAttach(e->mimeData());
                const QPoint p = e->position().toPoint();
                const DWORD keys = KeyStateOf(e->modifiers(), e->buttons());
                const DROPEFFECT effect = event->type() == QEvent::DragEnter
                                              ? m_target->OnDragEnter(m_wnd, &data, keys, CPoint(p.x(), p.y()))
                                              : m_target->OnDragOver(m_wnd, &data, keys, CPoint(p.x(), p.y()));
                const Qt::DropAction action = ActionOf(effect);
                // An enter is always taken, so that the moves keep coming as OLE's DragOver calls do.
                e->setDropAction(action);
                if (action != Qt::IgnoreAction || event->type() == QEvent::DragEnter)
                    e->accept();
                else
                    e->ignore();
                m_lastEffect = effect;
                return true;
            }
            case QEvent::DragLeave:
                m_target->OnDragLeave(m_wnd);
                return true;
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                COleDataObject data;
                data.KyAttach(e->mimeData());
                const QPoint p = e->position().toPoint();
                const DROPEFFECT effect = m_lastEffect;
                if (effect != DROPEFFECT_NONE && m_target->OnDrop(m_wnd, &data, effect, CPoint(p.x(), p.y()))) {
                    e->setDropAction(ActionOf(effect));
                    e->accept();
                } else {
                    e->setDropAction(Qt::IgnoreAction);
                    e->ignore();
                }
                return true;
            }
            default:
                return false;
        }
    }

private:
    COleDropTarget* m_target;
    CWnd* m_wnd;
    DROPEFFECT m_lastEffect = DROPEFFECT_NONE;
};

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    auto* b = new GlobalBlock;
    b->bytes.assign(dwBytes, 0);
    (void)uFlags;
    std::lock_guard<std::mutex> lock(g_globalsLock);
    g_globals.insert(b);
    return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    GlobalBlock* b = Block(hMem);
    if (!b) return nullptr;
    const std::size_t old = b->bytes.size();
    b->bytes.resize(dwBytes);
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > old)
        std::fill(b->bytes.begin() + static_cast<std::ptrdiff_t>(old), b->bytes.end(), 0);
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    GlobalBlock* b = Block(hMem);
    return b ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    return Block(hMem) ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    GlobalBlock* b = Block(hMem);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    {
        std::lock_guard<std::mutex> lock(g_globalsLock);
        auto* b = static_cast<GlobalBlock*>(hMem);
        if (!g_globals.erase(b)) return hMem;
        delete b;
    }
    return nullptr;
}

BOOL AfxOleInit()
{
    return TRUE;
}

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes) : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags) {}

CSharedFile::~CSharedFile() = default;

HGLOBAL CSharedFile::Detach()
{
    const std::size_t size = static_cast<std::size_t>(GetLength());
    BYTE* data = CMemFile::Detach();
    if (!data && size == 0) return nullptr;
    HGLOBAL h = GlobalAlloc(m_nAllocFlags, size);
    if (h && size) std::memcpy(GlobalLock(h), data, size);
    free(data);
    return h;
}

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::Empty()
{
    for (auto& [cf, h] : m_data) GlobalFree(h);
    m_data.clear();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal)
{
    auto it = m_data.find(cfFormat);
    if (it != m_data.end()) GlobalFree(it->second);
    m_data[cfFormat] = hGlobal;
}

QMimeData* COleDataSource::KyMakeMimeData() const
{
    auto* mime = new QMimeData;
    for (const auto& [cf, h] : m_data) {
        const auto* bytes = static_cast<const char*>(GlobalLock(h));
        const std::size_t size = GlobalSize(h);
        mime->setData(FormatMime(cf), QByteArray(bytes, static_cast<qsizetype>(size)));
    }
    auto wide = m_data.find(CF_UNICODETEXT);
    auto narrow = m_data.find(CF_TEXT);
    if (wide != m_data.end()) {
        const auto* text = static_cast<const wchar_t*>(GlobalLock(wide->second));
        const std::size_t n = GlobalSize(wide->second) / sizeof(wchar_t);
        mime->setText(WideToQt(text, std::wcslen(std::wstring(text, n).c_str())));
    } else if (narrow != m_data.end()) {
        const auto* bytes = static_cast<const char*>(GlobalLock(narrow->second));
        const std::size_t size = GlobalSize(narrow->second);
        const std::size_t len = std::find(bytes, bytes + size, '\0') - bytes;
        const std::wstring text = FromCodePage(bytes, len);
        mime->setText(WideToQt(text.c_str(), text.size()));
    }
    return mime;
}

void COleDataSource::SetClipboard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setMimeData(KyMakeMimeData());
    delete this;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT, void*)
{
    if (g_dragDropHook) {
        std::unique_ptr<QMimeData> mime(KyMakeMimeData());
        return g_dragDropHook(*mime, dwEffects) & dwEffects;
    }
    QWidget* source = QApplication::widgetAt(QCursor::pos());
    if (!source) source = QApplication::focusWidget();
    if (!source) return DROPEFFECT_NONE;
    auto* drag = new QDrag(source);
    drag->setMimeData(KyMakeMimeData());
    Qt::DropActions actions;
    if (dwEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (dwEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (dwEffects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
    return EffectOf(drag->exec(actions, Qt::MoveAction));
}

void KySetDragDropHook(KyDragDropHook hook)
{
    g_dragDropHook = std::move(hook);
}

COleDataObject::~COleDataObject()
{
    Release();
}

BOOL COleDataObject::AttachClipboard()
{
    Release();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return FALSE;
    m_pData = QGuiApplication::clipboard()->mimeData();
    return m_pData ? TRUE : FALSE;
}

void COleDataObject::Release()
{
    m_pData = nullptr;
}

void COleDataObject::KyAttach(const QMimeData* pData)
{
    m_pData = pData;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const
{
    if (!m_pData) return FALSE;
    if (m_pData->hasFormat(FormatMime(cfFormat))) return TRUE;
    return (cfFormat == CF_TEXT || cfFormat == CF_UNICODETEXT) && m_pData->hasText();
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat) const
{
    if (!m_pData) return nullptr;
    if (m_pData->hasFormat(FormatMime(cfFormat))) {
        const QByteArray bytes = m_pData->data(FormatMime(cfFormat));
        return NewBlock(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (!m_pData->hasText()) return nullptr;
    const std::wstring text = m_pData->text().toStdWString();
    if (cfFormat == CF_UNICODETEXT) return NewBlock(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (cfFormat == CF_TEXT) {
        const std::string bytes = ToCodePage(text);
        return NewBlock(bytes.c_str(), bytes.size() + 1);
    }
    return nullptr;
}

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (!pWnd || !pWnd->KyWidget() || m_pKyWnd) return FALSE;
    QWidget* widget = pWnd->KyWidget();
    m_pKyWnd = pWnd;
    m_pKyFilter = new DropFilter(this, pWnd, widget);
    widget->installEventFilter(m_pKyFilter);
    widget->setAcceptDrops(true);
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (QObject* filter = m_pKyFilter) {
        if (auto* widget = qobject_cast<QWidget*>(filter->parent())) {
            widget->removeEventFilter(filter);
            widget->setAcceptDrops(false);
        }
        delete filter;  // its destructor forgets the window
    }
    KyFilterGone();
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
