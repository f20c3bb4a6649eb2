/*
 * Implements a Windows-style combo box on top of QComboBox. The strings live twice, in m_items
 * with their item data and in the widget, so each insertion or removal changes both at the same
 * index. Changes made by code run under a KyInternalChange guard on m_bKyInternal, which keeps the
 * selection signals from notifying the parent, and KySyncText then refreshes m_strText by hand.
 * User actions arrive as Qt signals and leave as CBN_ notifications, while CB_ messages are
 * unpacked and sent to the same public methods.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "QtText.h"
#include "afxwin/Controls.h"

IMPLEMENT_DYNAMIC(CComboBox, KyControl)

namespace {
using KyWin::ToQt;
// Gives null for a missing widget or one of another type, which callers use as their test for "no
// combo box yet".
QComboBox* Box(QWidget* w)
{
    return qobject_cast<QComboBox*>(w);
}
}  // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CComboBox::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The low two style bits hold the combo type; only CBS_DROPDOWNLIST, with both bits set, has
    // no edit field.
    box->setEditable((cs.style & 0x3) != CBS_DROPDOWNLIST);
    // Without NoInsert, pressing Enter in the edit field would add a row to the widget that
    // m_items doesn't have, and the indexes would no longer agree.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

void CComboBox::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    QComboBox* box = Box(widget);
    // The widget is the context object, so the connection ends with it. KySyncText comes after the
    // notification, so for a drop-down list this slot has not yet refreshed m_strText when
    // CBN_SELCHANGE goes out.
    QObject::connect(box, &QComboBox::currentIndexChanged, widget, [this](int) {
        if (m_bKyInternal) return;
        KyNotify(CBN_SELCHANGE);
        KySyncText();
    });
    // Unlike currentIndexChanged, activated also fires when the user picks the item that is
    // already selected, so CBN_SELENDOK can come without CBN_SELCHANGE.
    QObject::connect(box, &QComboBox::activated, widget, [this](int) {
        if (!m_bKyInternal) KyNotify(CBN_SELENDOK);
    });
    if (QLineEdit* edit = box->lineEdit()) {
        // textEdited reports typing only. The handler of the first notification may destroy the
        // window, hence the m_hWnd test before the second.
        QObject::connect(edit, &QLineEdit::textEdited, widget, [this](const QString& text) {
            KyTextFromWidget(text);
            KyNotify(CBN_EDITUPDATE);
            if (m_hWnd) KyNotify(CBN_EDITCHANGE);
        });
        // textChanged also covers text set by code, so m_strText follows the edit field even while
        // the guard is on.
        QObject::connect(edit, &QLineEdit::textChanged, widget,
                         [this](const QString& text) { KyTextFromWidget(text); });
    }
}

void CComboBox::KyOnQtEvent(QEvent* event)
{
    KyControl::KyOnQtEvent(event);
    if (event->type() == QEvent::FocusIn) KyNotify(CBN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) KyNotify(CBN_KILLFOCUS);
}

// Needed after guarded changes, because the currentIndexChanged slot returns early then and would
// leave m_strText with the old selection.
void CComboBox::KySyncText()
{
    QComboBox* box = Box(m_pWidget);
    if (!box) return;
    if (box->isEditable())
        KyTextFromWidget(box->lineEdit()->text());
    else
        KyTextFromWidget(box->currentIndex() >= 0 ? box->currentText() : QString());
}

void CComboBox::KyTextToWidget()
{
    QComboBox* box = Box(m_pWidget);
    if (!box || !box->isEditable()) return;  // a drop-down list shows its selection only
    KyInternalChange guard(m_bKyInternal);
    box->lineEdit()->setText(ToQt(m_strText));
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    QComboBox* box = Box(m_pWidget);
    if (!box || !lpszString) return CB_ERR;
    // Any index outside 0 to GetCount() means append, so -1 adds at the end.
    if (nIndex < 0 || nIndex > GetCount()) nIndex = GetCount();
    KyInternalChange guard(m_bKyInternal);
    m_items.m_items.insert(m_items.m_items.begin() + nIndex, KyStringItems::Item{lpszString, 0});
    // Selecting or clearing a row rewrites the edit field, so its text is saved here and put back
    // last. If the user typed "ab" into an empty box, adding "abc" leaves "ab" in the field.
    const QString edit = box->isEditable() ? box->lineEdit()->text() : QString();
    box->insertItem(nIndex, QString::fromWCharArray(lpszString));
    // Qt selects the first item of an empty box; Windows selects nothing.
    if (box->count() == 1) box->setCurrentIndex(-1);
    if (box->isEditable()) box->lineEdit()->setText(edit);
    return nIndex;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    if (!lpszString) return CB_ERR;
    // Only AddString honours CBS_SORT; InsertString puts the string where it is told.
    return InsertString((m_dwStyle & CBS_SORT) ? m_items.SortedIndex(lpszString) : GetCount(), lpszString);
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* box = Box(m_pWidget);
    if (!box || !m_items.Valid(static_cast<int>(nIndex))) return CB_ERR;
    KyInternalChange guard(m_bKyInternal);
    // Read before the removal, since Qt moves the selection to a neighbouring row when the current
    // one goes. Deleting the selected row of five leaves nothing selected and returns 4.
    const bool wasSelected = box->currentIndex() == static_cast<int>(nIndex);
    m_items.m_items.erase(m_items.m_items.begin() + nIndex);
    const QString edit = box->isEditable() ? box->lineEdit()->text() : QString();
    box->removeItem(static_cast<int>(nIndex));
    if (wasSelected) box->setCurrentIndex(-1);
    if (box->isEditable()) box->lineEdit()->setText(edit);
    KySyncText();
    return GetCount();
}

void CComboBox::ResetContent()
{
    QComboBox* box = Box(m_pWidget);
    if (!box) return;
    KyInternalChange guard(m_bKyInternal);
    m_items.m_items.clear();
    box->clear();
    if (box->isEditable()) box->lineEdit()->clear();
    KySyncText();
}

int CComboBox::GetCurSel() const
{
    QComboBox* box = Box(m_pWidget);
    return box && box->currentIndex() >= 0 ? box->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* box = Box(m_pWidget);
    if (!box) return CB_ERR;
    KyInternalChange guard(m_bKyInternal);
    // -1 clears the selection (and the edit text); an index out of range clears it too and reports CB_ERR.
    if (!m_items.Valid(nSelect)) {
        box->setCurrentIndex(-1);
        if (box->isEditable()) box->lineEdit()->clear();
        KySyncText();
        return CB_ERR;
    }
    box->setCurrentIndex(nSelect);
    if (box->isEditable()) box->lineEdit()->setText(ToQt(m_items.m_items[static_cast<size_t>(nSelect)].text));
    KySyncText();
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    return KyCopyText(nIndex, lpszText);
}
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = KyText(nIndex);
}
int CComboBox::GetLBTextLen(int nIndex) const
{
    return KyTextLength(nIndex);
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    const int i = FindString(nStartAfter, lpszString);
    // With no match SetCurSel is not called, so the current selection and text stay.
    if (i < 0) return CB_ERR;
    return SetCurSel(i);
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* box = Box(m_pWidget);
    if (!box || !box->isEditable()) return FALSE;
    // Zero or less lifts the limit to 32767, the default of QLineEdit. A lower limit also cuts
    // text that is already too long.
    box->lineEdit()->setMaxLength(nMaxChars > 0 ? nMaxChars : 32767);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (QComboBox* box = Box(m_pWidget)) {
        if (bShowIt)
            box->showPopup();
        else
            box->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* box = Box(m_pWidget);
    return box && box->view() && box->view()->isVisible() ? TRUE : FALSE;
}

BOOL CComboBox::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The cast turns an all-ones wParam into -1, so CB_SETCURSEL clears the selection and
    // CB_INSERTSTRING appends, as in the direct calls.
    const int i = static_cast<int>(wParam);
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (message) {
        case CB_ADDSTRING:
            result = AddString(text);
            return TRUE;
        case CB_INSERTSTRING:
            result = InsertString(i, text);
            return TRUE;
        case CB_DELETESTRING:
            result = DeleteString(static_cast<UINT>(wParam));
            return TRUE;
        case CB_RESETCONTENT:
            ResetContent();
            result = CB_OKAY;
            return TRUE;
        case CB_GETCURSEL:
            result = GetCurSel();
            return TRUE;
        case CB_SETCURSEL:
            result = SetCurSel(i);
            return TRUE;
        case CB_GETLBTEXT:
            result = GetLBText(i, reinterpret_cast<LPWSTR>(lParam));
            return TRUE;
        case CB_GETLBTEXTLEN:
            result = GetLBTextLen(i);
            return TRUE;
        case CB_SELECTSTRING:
            result = SelectString(i, text);
            return TRUE;
        case CB_LIMITTEXT:
            result = LimitText(i);
            return TRUE;
        case CB_SHOWDROPDOWN:
            ShowDropDown(static_cast<BOOL>(wParam));
            result = TRUE;
            return TRUE;
        case CB_GETDROPPEDSTATE:
            result = GetDroppedState();
            return TRUE;
        default:
            // The item messages are handled by shared code that is told the combo box's own
            // message numbers; what it declines goes to KyControl.
            if (KyItemMessage(message, CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_GETITEMDATA, CB_SETITEMDATA, CB_GETCOUNT,
                              wParam, lParam, result))
                return TRUE;
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}
