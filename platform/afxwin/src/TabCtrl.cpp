/*
 * Shows the Windows tab control as a QTabBar above a painted frame, with the pages as child
 * windows. A tab's text lives in the bar and its lParam in m_params at the same index, so
 * inserting and deleting must change both. A tab picked by the user is first put back and then
 * goes through KyUserSelect, which asks and informs the parent; changes made by code run under
 * m_bKyInternal and send nothing. Two properties on the bar hold the rest of the state:
 * kyLastIndex is the tab to put back, and kyNoSelection makes GetCurSel report -1 although Qt has
 * a current tab.
 */
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "QtText.h"
#include "WndEvents.h"
#include "afxwin/Controls.h"

IMPLEMENT_DYNAMIC(CTabCtrl, KyControl)

namespace {

// The tab row on top of a framed display area; pages are child windows placed on the display area.
class TabWidget : public QWidget {
public:
    explicit TabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this))
    {
        // paintEvent draws the frame, so the bar adds no base line of its own.
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->setUsesScrollButtons(true);
    }
    QTabBar* bar;

    // With a bar 24 high in a 200 x 100 widget this is x 4, y 28, width 192, height 68. AdjustRect
    // uses the same margin of 4 and must stay in step with it.
    QRect DisplayArea() const
    {
        const int top = bar->sizeHint().height();
        return QRect(0, top, width(), height() - top).adjusted(4, 4, -4, -4);
    }
    QSize sizeHint() const override
    {
        // Room for the largest page.
        QSize page(0, 0);
        for (QObject* o : children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // The bar is counted separately below, and top-level windows such as popups take no
            // room here.
            if (!w || w == bar || w->isWindow()) continue;
            page = page.expandedTo(w->sizeHint());
        }
        const QSize barHint = bar->sizeHint();
        return QSize(std::max({barHint.width(), page.width() + 8, 120}),
                     barHint.height() + std::max(page.height() + 8, 60));
    }
    QSize minimumSizeHint() const override { return QSize(60, bar->sizeHint().height() + 20); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
        QWidget::resizeEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // Starts one pixel above the bar's lower edge so that the selected tab joins the frame.
        // The extra pixel of height keeps the bottom at the widget's own edge.
        option.rect = QRect(0, bar->sizeHint().height() - 1, width(), height() - bar->sizeHint().height() + 1);
        option.tabBarSize = bar->sizeHint();
        option.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this);
    }
    void childEvent(QChildEvent* e) override
    {
        QWidget::childEvent(e);
        // sizeHint counts the children, so the layout has to ask again. The child itself is not
        // touched, as it may still be under construction when it is added.
        if (e->added() || e->removed()) updateGeometry();
    }
};

// Gives null for a null widget, which is how the members below notice that the control has no
// window. TabWidget has no Q_OBJECT, so qobject_cast could not be used.
TabWidget* TabOf(QWidget* w)
{
    return dynamic_cast<TabWidget*>(w);
}
using KyWin::ToQt;

}  // namespace

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CTabCtrl::KyCreateWidget(CREATESTRUCT&, QWidget* parent)
{
    return new TabWidget(parent);
}

void CTabCtrl::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    TabWidget* tab = TabOf(widget);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The widget is the connection's context, so the lambda, which uses this, is disconnected when
    // the widget goes.
    QObject::connect(tab->bar, &QTabBar::currentChanged, widget, [this](int index) {
        if (m_bKyInternal) return;
        // Qt changed the tab already: put the old one back while the parent is asked, as Windows asks first.
        TabWidget* t = TabOf(m_pWidget);
        // Putting the old tab back emits currentChanged again; with the flag set, that nested call
        // returns at once.
        KyInternalChange guard(m_bKyInternal);
        t->bar->setCurrentIndex(t->bar->property("kyLastIndex").toInt());
        // Cleared before the parent is asked, so a tab change during a handler's own message loop
        // is not taken for an internal one.
        m_bKyInternal = false;
        KyUserSelect(index);
    });
    tab->bar->setProperty("kyLastIndex", -1);
}

void CTabCtrl::KyUserSelect(int nItem)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || nItem < 0 || nItem >= GetItemCount() || nItem == GetCurSel()) return;
    // The parent's handler may destroy this control, so the handle is kept in a local and tested
    // before any member is used again.
    const HWND self = m_hWnd;
    NMHDR hdr{};
    if (KyNotifyParent(this, &hdr, TCN_SELCHANGING) != 0 || !IsWindow(self)) return;  // TRUE keeps the tab
    SetCurSel(nItem);
    NMHDR changed{};
    KyNotifyParent(this, &changed, TCN_SELCHANGE);
}

void CTabCtrl::KyOnQtEvent(QEvent* event)
{
    KyControl::KyOnQtEvent(event);
    if (event->type() != QEvent::Resize) return;
    // Pages that covered the display area keep covering it.
    TabWidget* tab = TabOf(m_pWidget);
    const QRect area = tab->DisplayArea();
    // A page belongs to the display area if it has exactly the previous area's geometry; one
    // placed elsewhere by the program stays put. While the previous area is empty, each child with
    // a widget is fitted.
    const QRect old(m_rcLastDisplay.left, m_rcLastDisplay.top, m_rcLastDisplay.right - m_rcLastDisplay.left,
                    m_rcLastDisplay.bottom - m_rcLastDisplay.top);
    for (CWnd* page : KyChildren())
        if (page->KyWidget() && (page->KyWidget()->geometry() == old || old.isEmpty()))
            page->KyWidget()->setGeometry(area);
    // Right and bottom are exclusive here, while QRect::right() is left + width - 1; the
    // conversion back to a QRect above relies on this.
    m_rcLastDisplay = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(TCIF_TEXT, nItem, lpszItem, -1, 0);
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    if (!pTabCtrlItem) return -1;
    return InsertItem(pTabCtrlItem->mask, nItem, (pTabCtrlItem->mask & TCIF_TEXT) ? pTabCtrlItem->pszText : nullptr,
                      pTabCtrlItem->iImage, pTabCtrlItem->lParam);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int, LPARAM lParam)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || nItem < 0) return -1;
    // An index past the end appends: 10 with 3 tabs becomes 3.
    nItem = std::min(nItem, GetItemCount());
    // QTabBar makes the first inserted tab current and emits currentChanged, which must not reach
    // the parent as a user's choice.
    KyInternalChange guard(m_bKyInternal);
    const bool wasEmpty = GetItemCount() == 0;
    tab->bar->insertTab(nItem, (nMask & TCIF_TEXT) ? ToQt(lpszItem) : QString());
    m_params.insert(m_params.begin() + nItem, (nMask & TCIF_PARAM) ? lParam : 0);
    // Has to follow insertTab, since SetCurSel checks the range. It also clears a kyNoSelection
    // left from deleting the last tab.
    if (wasEmpty) SetCurSel(0);  // the first tab is selected, as in Windows
    // Inserting before the current tab shifts it, for example from 1 to 2, so the index is read
    // anew.
    tab->bar->setProperty("kyLastIndex", tab->bar->currentIndex());
    tab->updateGeometry();
    return nItem;
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    KyInternalChange guard(m_bKyInternal);
    // Must be read before removeTab, which makes a neighbour current. kyNoSelection then hides
    // that neighbour from GetCurSel until a later SetCurSel.
    const bool wasSelected = GetCurSel() == nItem;
    tab->bar->removeTab(nItem);
    m_params.erase(m_params.begin() + nItem);
    // Deleting the selected tab leaves none selected.
    if (wasSelected) tab->bar->setProperty("kyNoSelection", true);
    tab->bar->setProperty("kyLastIndex", tab->bar->currentIndex());
    return TRUE;
}

// Works from the last tab down, so the remaining tabs keep their indexes.
BOOL CTabCtrl::DeleteAllItems()
{
    while (GetItemCount() > 0) DeleteItem(GetItemCount() - 1);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    return TabOf(m_pWidget) ? TabOf(m_pWidget)->bar->count() : 0;
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* pItem) const
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || !pItem || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    if ((pItem->mask & TCIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        const std::wstring text = tab->bar->tabText(nItem).toStdWString();
        // cchTextMax includes the closing zero: with 5, at most 4 characters are copied.
        const size_t n = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        text.copy(pItem->pszText, n);
        pItem->pszText[n] = 0;
    }
    if (pItem->mask & TCIF_PARAM) pItem->lParam = m_params[static_cast<size_t>(nItem)];
    // InsertItem and SetItem keep no image index, so the answer is "no image".
    if (pItem->mask & TCIF_IMAGE) pItem->iImage = -1;
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* pItem)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || !pItem || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    if (pItem->mask & TCIF_TEXT) tab->bar->setTabText(nItem, ToQt(pItem->pszText));
    if (pItem->mask & TCIF_PARAM) m_params[static_cast<size_t>(nItem)] = pItem->lParam;
    return TRUE;
}

int CTabCtrl::GetCurSel() const
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || tab->bar->property("kyNoSelection").toBool()) return -1;
    return tab->bar->currentIndex();
}

// Selects without notifying the parent and returns the earlier selection, which is -1 if there was
// none.
int CTabCtrl::SetCurSel(int nItem)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || nItem < 0 || nItem >= GetItemCount()) return -1;
    const int previous = GetCurSel();
    KyInternalChange guard(m_bKyInternal);
    tab->bar->setProperty("kyNoSelection", false);
    tab->bar->setCurrentIndex(nItem);
    tab->bar->setProperty("kyLastIndex", nItem);
    return previous;
}

// Takes the user's path, so unlike SetCurSel it asks the parent, which can refuse.
void CTabCtrl::SetCurFocus(int nItem)
{
    KyUserSelect(nItem);
}

// bLarger turns a display area into the window rectangle around it; otherwise the reverse. With a
// bar 24 high, the window 0, 0, 200, 100 gives the display area 4, 28, 196, 96.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || !lpRect) return;
    const int top = tab->bar->sizeHint().height() + 4;
    const int edge = 4;
    if (bLarger) {
        lpRect->left -= edge;
        lpRect->right += edge;
        lpRect->top -= top;
        lpRect->bottom += edge;
    } else {
        lpRect->left += edge;
        lpRect->right -= edge;
        lpRect->top += top;
        lpRect->bottom -= edge;
    }
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    TabWidget* tab = TabOf(m_pWidget);
    if (!tab || !lpRect || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    const QRect r = tab->bar->tabRect(nItem);
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CTabCtrl::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
        case TCM_GETITEMCOUNT:
            result = GetItemCount();
            return TRUE;
        case TCM_GETCURSEL:
            result = GetCurSel();
            return TRUE;
        case TCM_SETCURSEL:
            result = SetCurSel(static_cast<int>(wParam));
            return TRUE;
        case TCM_DELETEITEM:
            result = DeleteItem(static_cast<int>(wParam));
            return TRUE;
        case TCM_DELETEALLITEMS:
            result = DeleteAllItems();
            return TRUE;
        case TCM_ADJUSTRECT:
            AdjustRect(static_cast<BOOL>(wParam), reinterpret_cast<LPRECT>(lParam));
            result = 0;
            return TRUE;
        default:
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}
