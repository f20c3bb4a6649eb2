#pragma once
// The list view's state behind CListCtrl: its rows and cells, selection and focus, the header and images, and
// the Qt widget that shows and paints them.
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QPoint>
#include <QScrollBar>

#include <set>
#include <vector>

#include "ControlNotify.h"
#include "HeaderState.h"
#include "afxwin/ListCtrl.h"

constexpr int kCellPad = 6;
constexpr int kCheckWidth = 18;

struct KyListCell {
    CString text;
    bool callback = false;
};

struct KyListRow {
    std::vector<KyListCell> cells;
    int image = 0;
    LPARAM lParam = 0;
    UINT state = 0;
    int indent = 0;
};

class KyListView;

class KyListState {
public:
    explicit KyListState(CListCtrl* ctrl) : m_ctrl(ctrl) {}

    CListCtrl* m_ctrl;
    std::vector<KyListRow> m_rows;
    int m_ownerCount = 0;
    std::set<int> m_selected;  // owner data keeps only selection and focus
    int m_focus = -1;
    int m_mark = -1;
    DWORD m_exStyle = 0;
    CHeaderCtrl* m_header = nullptr;
    KyListView* m_view = nullptr;
    CImageList* m_normalImages = nullptr;
    CImageList* m_smallImages = nullptr;
    CImageList* m_stateImages = nullptr;
    COLORREF m_bkColor = CLR_DEFAULT;
    COLORREF m_textColor = CLR_DEFAULT;
    COLORREF m_textBkColor = CLR_DEFAULT;
    int m_rowHeight = 18;
    HFONT m_font = nullptr;
    int m_hintFrom = -1, m_hintTo = -1;
    QObject m_guard;  // context of the view's connections: they end with the control

    struct Press {
        bool active = false;
        bool left = true;
        int item = -1;
        int subItem = 0;
        QPoint point;
        bool deselectOthers = false;
    } m_press;

    bool OwnerData() const { return (m_ctrl->GetStyle() & LVS_OWNERDATA) != 0; }
    bool SingleSel() const { return (m_ctrl->GetStyle() & LVS_SINGLESEL) != 0; }
    int Count() const { return OwnerData() ? m_ownerCount : static_cast<int>(m_rows.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    int Columns() const { return m_header ? m_header->KyState().Count() : 0; }
    KyHeaderState* Header() const { return m_header ? &m_header->KyState() : nullptr; }
    bool Alive(HWND hWnd) const { return KyWin::ControlAlive(hWnd, m_ctrl); }

    UINT State(int i) const
    {
        if (!Valid(i)) return 0;
        if (OwnerData()) return (m_selected.count(i) ? LVIS_SELECTED : 0) | (i == m_focus ? LVIS_FOCUSED : 0);
        return m_rows[static_cast<size_t>(i)].state;
    }
    void PutState(int i, UINT state)
    {
        if (state & LVIS_FOCUSED)
            m_focus = i;
        else if (m_focus == i)
            m_focus = -1;
        if (OwnerData()) {
            if (state & LVIS_SELECTED)
                m_selected.insert(i);
            else
                m_selected.erase(i);
        } else {
            m_rows[static_cast<size_t>(i)].state = state;
        }
    }
    LPARAM ParamOf(int i) const { return OwnerData() || !Valid(i) ? 0 : m_rows[static_cast<size_t>(i)].lParam; }
    void RecomputeFocus()
    {
        if (OwnerData()) return;
        m_focus = -1;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].state & LVIS_FOCUSED) m_focus = static_cast<int>(i);
    }

    LRESULT Notify(NMHDR* hdr, UINT code) { return KyWin::SendControlNotify(m_ctrl, hdr, code); }
    LRESULT NotifyList(UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, QPoint pt = QPoint())
    {
        NMLISTVIEW nm{};
        nm.iItem = item;
        nm.iSubItem = sub;
        nm.uNewState = newState;
        nm.uOldState = oldState;
        nm.uChanged = changed;
        nm.ptAction = POINT{pt.x(), pt.y()};
        nm.lParam = ParamOf(item);
        return Notify(&nm.hdr, code);
    }
    LRESULT NotifyActivate(UINT code, int item, int sub, QPoint pt, UINT keyFlags)
    {
        NMITEMACTIVATE nm{};
        nm.iItem = item;
        nm.iSubItem = sub;
        nm.ptAction = POINT{pt.x(), pt.y()};
        nm.lParam = ParamOf(item);
        nm.uKeyFlags = keyFlags;
        return Notify(&nm.hdr, code);
    }

    // Text of a cell: the stored text, or the owner's answer for owner data and callback cells.
    CString Text(int item, int sub)
    {
        if (!Valid(item)) return CString();
        if (!OwnerData()) {
            const KyListRow& row = m_rows[static_cast<size_t>(item)];
            if (static_cast<size_t>(sub) >= row.cells.size()) return CString();
            if (!row.cells[static_cast<size_t>(sub)].callback) return row.cells[static_cast<size_t>(sub)].text;
        }
        wchar_t buffer[1024] = {0};
        NMLVDISPINFOW di{};
        di.item.mask = LVIF_TEXT;
        di.item.iItem = item;
        di.item.iSubItem = sub;
        di.item.pszText = buffer;
        di.item.cchTextMax = 1024;
        di.item.lParam = ParamOf(item);
        di.item.state = State(item);
        Notify(&di.hdr, LVN_GETDISPINFOW);
        const wchar_t* text = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? di.item.pszText : L"";
        return CString(text);
    }
    int Image(int item)
    {
        if (!OwnerData() && m_rows[static_cast<size_t>(item)].image != I_IMAGECALLBACK)
            return m_rows[static_cast<size_t>(item)].image;
        NMLVDISPINFOW di{};
        di.item.mask = LVIF_IMAGE;
        di.item.iItem = item;
        di.item.lParam = ParamOf(item);
        Notify(&di.hdr, LVN_GETDISPINFOW);
        return di.item.iImage;
    }

    // Geometry in client coordinates: the header on top, rows below it.
    int HeaderHeight() const
    {
        return m_header && !(m_ctrl->GetStyle() & LVS_NOCOLUMNHEADER) ? m_header->KyHeight() : 0;
    }
    int Top() const;
    int HScroll() const;
    QRect RowRect(int item) const
    {
        const int width = std::max(Header() ? Header()->TotalWidth() : 0, ViewportWidth());
        return QRect(-HScroll(), HeaderHeight() + (item - Top()) * m_rowHeight, width, m_rowHeight);
    }
    QRect CellRect(int item, int sub) const
    {
        const QRect row = RowRect(item);
        return QRect(Header()->Left(sub) - HScroll(), row.top(), Header()->Width(sub), m_rowHeight);
    }
    int ViewportWidth() const;
    int PerPage() const;
    // Column 0's parts: check box, icon, label.
    void Parts(int item, QRect* check, QRect* icon, QRect* label) const
    {
        QRect cell = Columns() > 0 ? CellRect(item, 0) : RowRect(item);
        int x = cell.left() + 2;
        if (check) *check = QRect();
        if (icon) *icon = QRect();
        if (m_exStyle & LVS_EX_CHECKBOXES) {
            if (check) *check = QRect(x, cell.top(), kCheckWidth, cell.height());
            x += kCheckWidth;
        }
        if (m_smallImages) {
            const int w = KyWin::ListImageSize(m_smallImages).width();
            if (icon) *icon = QRect(x, cell.top(), w, cell.height());
            x += w;
        }
        if (label) *label = QRect(x, cell.top(), std::max(cell.right() + 1 - x, 0), cell.height());
    }

    void Update();
    void UpdateScroll();
    void Repaint()
    {
        UpdateScroll();
        Update();
    }

    BOOL ChangeState(int item, UINT state, UINT mask);
    BOOL ChangeAll(UINT state, UINT mask);
    // The control's mouse and keyboard messages, and its header's notifications.
    LRESULT OnButtonDown(bool left, WPARAM keys, CPoint pt);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonUp(bool left, WPARAM keys);
    LRESULT OnDoubleClick(bool left, WPARAM keys, CPoint pt);
    LRESULT OnKeyDown(WPARAM key);
    LRESULT OnHeaderNotify(LPARAM lParam);
    void SelectOnly(int item);
    void SelectRange(int from, int to);
    BOOL EnsureVisible(int item, bool partial);
    int HitTest(QPoint pt, UINT* flags, int* sub) const;
    int Autosize(int col, bool useHeader);
};

class KyListView : public QAbstractScrollArea {
public:
    KyListView(KyListState* list, QWidget* parent) : QAbstractScrollArea(parent), m_list(list)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(1);
        horizontalScrollBar()->setSingleStep(16);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    void Relayout()
    {
        const int hh = m_list->HeaderHeight();
        setViewportMargins(0, hh, 0, 0);
        if (m_list->m_header && m_list->m_header->KyWidget()) {
            QWidget* header = m_list->m_header->KyWidget();
            header->setVisible(hh > 0);
            header->setGeometry(0, 0, viewport()->width(), hh);
            static_cast<QHeaderView*>(header)->setOffset(horizontalScrollBar()->value());
        }
        const int perPage = std::max(viewport()->height() / std::max(m_list->m_rowHeight, 1), 1);
        verticalScrollBar()->setPageStep(perPage);
        verticalScrollBar()->setRange(0, std::max(m_list->Count() - perPage, 0));
        const int total = m_list->Header() ? m_list->Header()->TotalWidth() : 0;
        horizontalScrollBar()->setPageStep(std::max(viewport()->width(), 1));
        horizontalScrollBar()->setRange(0, std::max(total - viewport()->width(), 0));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        Relayout();
    }
    void scrollContentsBy(int, int) override
    {
        if (m_list->m_header && m_list->m_header->KyWidget())
            static_cast<QHeaderView*>(m_list->m_header->KyWidget())->setOffset(horizontalScrollBar()->value());
        viewport()->update();
    }
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override
    {
        QAbstractScrollArea::changeEvent(e);
        if (e->type() != QEvent::FontChange) return;
        m_list->m_rowHeight = std::max(fontMetrics().height() + 4, 17);
        if (m_list->m_smallImages)
            m_list->m_rowHeight =
                std::max(m_list->m_rowHeight, KyWin::ListImageSize(m_list->m_smallImages).height() + 1);
        Relayout();
    }

private:
    void PaintRow(QPainter& painter, int item, DWORD prePaint);
    KyListState* m_list;
};
