/*
 * Keeps the columns of a header control in a KyHeaderState and shows them through a Qt header view
 * once a widget exists. CHeaderCtrl's item calls read and write that state, which passes changes
 * on to the view through the model's signals and resizeSection. In the other direction, the view's
 * resizes are written back to the stored widths, and its clicks go out as HDN notifications.
 * Columns may be added before the widget is made; KyCreateWidget then applies their widths.
 * Sorting lives in the format bits of each column, and SyncSort derives the view's arrow from
 * them.
 */
#include "afxwin/HeaderCtrl.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

#include "ControlNotify.h"
#include "HeaderState.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMFCHeaderCtrl, CHeaderCtrl)

QVariant KyHeaderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns->size()))
        return QVariant();
    const KyHeaderColumn& c = (*m_columns)[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return KyWin::ToQt(c.text.GetString());
    if (role == Qt::TextAlignmentRole) {
        const int justify = c.fmt & HDF_JUSTIFYMASK;
        // HDF_LEFT has no bits set, so left is the fallback once right and center are ruled out.
        const Qt::Alignment h = justify == HDF_RIGHT    ? Qt::AlignRight
                                : justify == HDF_CENTER ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        return QVariant::fromValue(int(h | Qt::AlignVCenter));
    }
    return QVariant();
}

namespace {

// A header view whose sort arrows follow the columns' formats only, not Qt's own flipping on a click.
class HeaderView : public QHeaderView {
public:
    HeaderView(KyHeaderState* state, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_state(state) {}
    // Without a sort arrow showing, Qt's own width leaves no room for one, so the space is added
    // by hand. With a contents height of 24, a header height of 20 and a margin of 4, the extra is
    // 24 / 2 + 2 * 4 = 20 pixels.
    int ContentWidth(int section) const
    {
        const QSize size = sectionSizeFromContents(section);
        if (!sectionsClickable() || isSortIndicatorShown()) return size.width();
        // Qt counts the sort arrow only while one shows: a header that sorts keeps the room the style takes from
        // the title for it, so that a column sized before the first sort keeps its title whole when the arrow comes.
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
        return size.width() + std::max(height(), size.height()) / 2 + 2 * margin;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base call emits sectionClicked, so the owner's click handler runs inside it and may
        // change the sort column. Restoring the old visibility could then be out of date, which is
        // why SyncSort comes last and has the final word.
        const bool shown = isSortIndicatorShown();
        setSortIndicatorShown(false);
        QHeaderView::mouseReleaseEvent(e);
        setSortIndicatorShown(shown);
        m_state->SyncSort();
    }

private:
    KyHeaderState* m_state;
};

}  // namespace

int KyHeaderState::Insert(int pos, const KyHeaderColumn& column)
{
    // An out-of-range position is moved to the nearest end: with 3 columns, 99 becomes 3 and -1
    // becomes 0. The caller gets the position really used.
    pos = std::clamp(pos, 0, Count());
    // Qt's model contract wants the begin call before the vector changes and the end call after
    // it; the view creates its section in between, so resizeSection has to wait until both are
    // done.
    m_model.beginInsertColumns(QModelIndex(), pos, pos);
    m_columns.insert(m_columns.begin() + pos, column);
    m_model.endInsertColumns();
    if (m_view) m_view->resizeSection(pos, std::max(column.width, 0));
    SyncSort();
    return pos;
}

bool KyHeaderState::Remove(int pos)
{
    if (pos < 0 || pos >= Count()) return false;
    // The widths are saved from the view before the removal and applied again after it, so the
    // remaining columns keep their sizes. Removing column 1 from widths 50, 80, 120 leaves 50,
    // 120, and section 1 is set to 120.
    for (int i = 0; i < Count(); ++i) m_columns[static_cast<size_t>(i)].width = Width(i);
    m_model.beginRemoveColumns(QModelIndex(), pos, pos);
    m_columns.erase(m_columns.begin() + pos);
    m_model.endRemoveColumns();
    if (m_view)
        for (int i = 0; i < Count(); ++i) m_view->resizeSection(i, m_columns[static_cast<size_t>(i)].width);
    SyncSort();
    return true;
}

// Tells the view to refresh one title and recomputes the arrow. The position is not checked here,
// so callers do that first.
void KyHeaderState::Changed(int pos)
{
    emit m_model.headerDataChanged(Qt::Horizontal, pos, pos);
    SyncSort();
}

int KyHeaderState::Width(int pos) const
{
    if (pos < 0 || pos >= Count()) return 0;
    // While a view exists its section size is the answer; the stored width serves before and after
    // that.
    return m_view ? m_view->sectionSize(pos) : m_columns[static_cast<size_t>(pos)].width;
}

void KyHeaderState::SetWidth(int pos, int width)
{
    if (pos < 0 || pos >= Count()) return;
    // Stored even without a view, so that KyCreateWidget can apply it later. Negative widths
    // become 0.
    m_columns[static_cast<size_t>(pos)].width = std::max(width, 0);
    if (m_view) m_view->resizeSection(pos, std::max(width, 0));
}

int KyHeaderState::ContentWidth(int pos) const
{
    if (!m_view || pos < 0 || pos >= Count()) return 0;
    // The cast holds because KyCreateWidget puts a HeaderView in m_view.
    return static_cast<const HeaderView*>(m_view)->ContentWidth(pos);
}

int KyHeaderState::Left(int pos) const
{
    // The view's position follows the order shown on screen. Without a view the columns count as
    // lying in index order, so widths 50 and 80 put column 2 at 130.
    if (m_view) return m_view->sectionPosition(pos);
    int x = 0;
    for (int i = 0; i < pos && i < Count(); ++i) x += Width(i);
    return x;
}

int KyHeaderState::TotalWidth() const
{
    if (m_view) return m_view->length();
    int x = 0;
    for (int i = 0; i < Count(); ++i) x += Width(i);
    return x;
}

std::vector<int> KyHeaderState::Order() const
{
    std::vector<int> order;
    // Walks the visual positions and collects logical indexes: if column 2 is shown first among
    // three, the result is 2, 0, 1.
    for (int v = 0; v < Count(); ++v) order.push_back(m_view ? m_view->logicalIndex(v) : v);
    return order;
}

// Qt has a single sort indicator, so the lowest-numbered column with a sort bit gets it, even if
// several are sorted. If both bits are set, HDF_SORTUP wins.
void KyHeaderState::SyncSort()
{
    if (!m_view) return;
    for (int i = 0; i < Count(); ++i) {
        const int fmt = m_columns[static_cast<size_t>(i)].fmt;
        if (fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
            m_view->setSortIndicator(i, (fmt & HDF_SORTUP) ? Qt::AscendingOrder : Qt::DescendingOrder);
            m_view->setSortIndicatorShown(true);
            return;
        }
    }
    m_view->setSortIndicatorShown(false);
}

// CHeaderCtrl

CHeaderCtrl::CHeaderCtrl() : m_pKyHeader(std::make_unique<KyHeaderState>(this)) {}

CHeaderCtrl::~CHeaderCtrl()
{
    // The window goes while m_pKyHeader is still alive, since members are destroyed only after
    // this body.
    if (m_hWnd) DestroyWindow();
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, L"SysHeader32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CHeaderCtrl::KyCreateWidget(CREATESTRUCT&, QWidget* parent)
{
    KyHeaderState* state = m_pKyHeader.get();
    auto* view = new HeaderView(state, parent);
    view->setModel(&state->m_model);
    view->setSectionsClickable(true);
    view->setHighlightSections(false);
    view->setStretchLastSection(false);
    view->setSectionResizeMode(QHeaderView::Interactive);
    view->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Allows columns of width 0, which a larger minimum would widen.
    view->setMinimumSectionSize(0);
    state->m_view = view;
    // The sections exist only after setModel, so the widths of columns inserted earlier are
    // applied here.
    for (int i = 0; i < state->Count(); ++i) view->resizeSection(i, state->m_columns[static_cast<size_t>(i)].width);
    // Clears the pointer when Qt deletes the view, for instance along with its parent, so that the
    // state falls back to its stored widths. m_guard is the state's last member and so is
    // destroyed first, which cuts these connections before the columns go.
    QObject::connect(view, &QObject::destroyed, &state->m_guard, [state] { state->m_view = nullptr; });
    QObject::connect(view, &QHeaderView::sectionResized, &state->m_guard, [state](int logical, int, int size) {
        if (logical >= 0 && logical < state->Count()) state->m_columns[static_cast<size_t>(logical)].width = size;
    });
    // The notification carries the logical index, which stays the same when the display order
    // differs.
    QObject::connect(view, &QHeaderView::sectionClicked, &state->m_guard, [this](int logical) {
        NMHEADERW nm{};
        nm.iItem = logical;
        KyWin::SendControlNotify(this, &nm.hdr, HDN_ITEMCLICKW);
    });
    QObject::connect(view, &QHeaderView::sectionHandleDoubleClicked, &state->m_guard, [this](int logical) {
        NMHEADERW nm{};
        nm.iItem = logical;
        KyWin::SendControlNotify(this, &nm.hdr, HDN_DIVIDERDBLCLICKW);
    });
    return view;
}

int CHeaderCtrl::KyHeight() const
{
    return m_pKyHeader->m_view ? m_pKyHeader->m_view->sizeHint().height() : 0;
}

int CHeaderCtrl::GetItemCount() const
{
    return m_pKyHeader->Count();
}

int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi)
{
    if (!phdi) return -1;
    KyHeaderColumn c;
    // LPSTR_TEXTCALLBACKW is a marker and not a readable pointer, so it is compared before the
    // text is used and gives an empty title. Fields whose mask bit is clear keep the
    // KyHeaderColumn defaults, such as a width of 100.
    if (phdi->mask & HDI_TEXT) c.text = phdi->pszText && phdi->pszText != LPSTR_TEXTCALLBACKW ? phdi->pszText : L"";
    if (phdi->mask & HDI_FORMAT) c.fmt = phdi->fmt;
    if (phdi->mask & HDI_WIDTH) c.width = phdi->cxy;
    if (phdi->mask & HDI_LPARAM) c.lParam = phdi->lParam;
    if (phdi->mask & HDI_IMAGE) c.image = phdi->iImage;
    return m_pKyHeader->Insert(nPos, c);
}

BOOL CHeaderCtrl::DeleteItem(int nPos)
{
    return m_pKyHeader->Remove(nPos) ? TRUE : FALSE;
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* phdi) const
{
    KyHeaderState& h = *m_pKyHeader;
    if (!phdi || nPos < 0 || nPos >= h.Count()) return FALSE;
    const KyHeaderColumn& c = h.m_columns[static_cast<size_t>(nPos)];
    if (phdi->mask & HDI_TEXT) KyWin::CopyText(c.text, phdi->pszText, phdi->cchTextMax);
    if (phdi->mask & HDI_FORMAT) phdi->fmt = c.fmt;
    // Taken through Width, so the view's current size is reported.
    if (phdi->mask & HDI_WIDTH) phdi->cxy = h.Width(nPos);
    if (phdi->mask & HDI_LPARAM) phdi->lParam = c.lParam;
    if (phdi->mask & HDI_IMAGE) phdi->iImage = c.image;
    if (phdi->mask & HDI_ORDER) phdi->iOrder = h.m_view ? h.m_view->visualIndex(nPos) : nPos;
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* phdi)
{
    KyHeaderState& h = *m_pKyHeader;
    if (!phdi || nPos < 0 || nPos >= h.Count()) return FALSE;
    KyHeaderColumn& c = h.m_columns[static_cast<size_t>(nPos)];
    if (phdi->mask & HDI_TEXT) c.text = phdi->pszText && phdi->pszText != LPSTR_TEXTCALLBACKW ? phdi->pszText : L"";
    if (phdi->mask & HDI_FORMAT) c.fmt = phdi->fmt;
    if (phdi->mask & HDI_LPARAM) c.lParam = phdi->lParam;
    if (phdi->mask & HDI_IMAGE) c.image = phdi->iImage;
    // The width goes through SetWidth to reach the view, and Changed follows once all fields are
    // stored, so the refresh and the arrow see the new values.
    if (phdi->mask & HDI_WIDTH) h.SetWidth(nPos, phdi->cxy);
    h.Changed(nPos);
    return TRUE;
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    KyHeaderState& h = *m_pKyHeader;
    if (!lpRect || nIndex < 0 || nIndex >= h.Count()) return FALSE;
    const int offset = h.m_view ? h.m_view->offset() : 0;
    // The scroll offset turns a header position into a visible one: a column at 130 with width 80,
    // scrolled by 40, spans 90 to 170.
    const int left = h.Left(nIndex) - offset;
    *lpRect = RECT{left, 0, left + h.Width(nIndex), KyHeight()};
    return TRUE;
}

BOOL CHeaderCtrl::GetOrderArray(int* piArray, int iCount) const
{
    // The count must match exactly; a larger array is refused as well as a smaller one.
    if (!piArray || iCount != GetItemCount()) return FALSE;
    const std::vector<int> order = m_pKyHeader->Order();
    std::copy(order.begin(), order.end(), piArray);
    return TRUE;
}

// CMFCHeaderCtrl

void CMFCHeaderCtrl::SetSortColumn(int iColumn, BOOL bAscending, BOOL bAdd)
{
    KyHeaderState& h = KyState();
    if (iColumn < 0 || iColumn >= h.Count()) return;
    // Other sort marks survive only if the caller asks to add and multiple sorting is on.
    if (!(bAdd && m_bMultipleSort))
        for (KyHeaderColumn& c : h.m_columns) c.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    KyHeaderColumn& c = h.m_columns[static_cast<size_t>(iColumn)];
    // Both bits are cleared before one is set, so a column never ends up marked in both directions
    // here.
    c.fmt = (c.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | (bAscending ? HDF_SORTUP : HDF_SORTDOWN);
    h.Changed(iColumn);
    Invalidate();
}

void CMFCHeaderCtrl::RemoveSortColumn(int iColumn)
{
    KyHeaderState& h = KyState();
    if (iColumn < 0 || iColumn >= h.Count()) return;
    h.m_columns[static_cast<size_t>(iColumn)].fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    h.Changed(iColumn);
}

void CMFCHeaderCtrl::RemoveAllSortColumns()
{
    for (int i = 0; i < GetItemCount(); ++i) RemoveSortColumn(i);
}

int CMFCHeaderCtrl::GetSortColumn() const
{
    const KyHeaderState& h = KyState();
    // Gives the lowest column index among the sorted ones, not the first on screen or the latest
    // added.
    for (int i = 0; i < h.Count(); ++i)
        if (h.m_columns[static_cast<size_t>(i)].fmt & (HDF_SORTUP | HDF_SORTDOWN)) return i;
    return -1;
}

BOOL CMFCHeaderCtrl::IsAscending() const
{
    // With no sorted column, GetSortColumn gives -1, whose state is 0, so the answer is TRUE.
    return GetColumnState(GetSortColumn()) >= 0 ? TRUE : FALSE;
}

int CMFCHeaderCtrl::GetColumnState(int iColumn) const
{
    const KyHeaderState& h = KyState();
    if (iColumn < 0 || iColumn >= h.Count()) return 0;
    const int fmt = h.m_columns[static_cast<size_t>(iColumn)].fmt;
    return (fmt & HDF_SORTUP) ? 1 : (fmt & HDF_SORTDOWN) ? -1 : 0;
}
