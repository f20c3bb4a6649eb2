/*
 * Gives the Prof-UIS and MFC button classes their pictures, colours and tooltips on Qt widgets.
 * State is kept in the control object and may be set before a widget exists; KyAttachWidget then
 * draws it, and later changes redraw it at once. A click on a colour button runs the colour dialog
 * and reports the choice to the parent through a registered message.
 */
#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "GdiPrivate.h"
#include "afxwin/ProfUIS.h"

IMPLEMENT_DYNAMIC(CExtButton, CButton)
IMPLEMENT_DYNAMIC(CExtCheckBox, CButton)
IMPLEMENT_DYNAMIC(CExtRadioButton, CButton)
IMPLEMENT_DYNAMIC(CExtGroupBox, CButton)
IMPLEMENT_DYNAMIC(CExtLabel, CStatic)
IMPLEMENT_DYNAMIC(CExtEdit, CEdit)
IMPLEMENT_DYNAMIC(CExtComboBox, CComboBox)
IMPLEMENT_DYNAMIC(CExtSliderWnd, CSliderCtrl)
IMPLEMENT_DYNAMIC(CExtSpinWnd, CSpinButtonCtrl)
IMPLEMENT_DYNAMIC(CExtListCtrl, CListCtrl)
IMPLEMENT_DYNAMIC(CMFCButton, CButton)
IMPLEMENT_DYNAMIC(CExtColorButton, CExtButton)

const UINT CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged =
    ::RegisterWindowMessageW(L"CExtPopupColorMenuWnd::g_nMsgNotifyColorChanged");
// Registered at start-up, so the number is known only at run time and handlers must compare
// against this variable. CExtColorButton sends this message once a colour has been chosen.
const UINT CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally =
    ::RegisterWindowMessageW(L"CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
const UINT CExtPopupColorMenuWnd::g_nMsgNotifyCustColor =
    ::RegisterWindowMessageW(L"CExtPopupColorMenuWnd::g_nMsgNotifyCustColor");

// These popup and menu options are shared by the whole process and start switched off.
bool CExtPopupBaseWnd::g_bUseDesktopWorkArea = false;
int CExtPopupBaseWnd::g_DefAnimationType = CExtPopupBaseWnd::__AT_NONE;
bool CExtPopupMenuWnd::g_bMenuWithShadows = false;
bool CExtPopupMenuWnd::g_bMenuShowCoolTips = false;
bool CExtPopupMenuWnd::g_bMenuExpanding = false;
bool CExtPopupMenuWnd::g_bMenuHighlightRarely = false;
bool CExtPopupMenuWnd::g_bMenuExpandAnimation = false;

void CExtButton::SetTooltipText(LPCTSTR lpszText)
{
    // A null text clears the tooltip. The string is kept even while there is no widget to show it.
    m_strTooltip = lpszText ? lpszText : L"";
    if (m_pWidget) m_pWidget->setToolTip(QString::fromWCharArray(m_strTooltip.GetString()));
}

// The base class sets m_pWidget, which KyShowColor needs, so it has to run first.
void CExtColorButton::KyAttachWidget(QWidget* widget)
{
    CExtButton::KyAttachWidget(widget);
    KyShowColor();
}

void CExtColorButton::KyShowColor()
{
    auto* button = qobject_cast<QAbstractButton*>(m_pWidget);
    if (!button) return;
    QPixmap swatch(24, 12);
    const COLORREF c = m_clrSelected;
    // A COLORREF keeps red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0,
    // green 128, blue 255.
    swatch.fill(
        QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

CMFCButton::~CMFCButton()
{
    KyReleaseImage();
}

// Deletes the bitmap only if SetImage was told to take it over; otherwise the handle is merely
// forgotten. Clearing both fields makes a second call harmless.
void CMFCButton::KyReleaseImage()
{
    if (m_hKyImage && m_bKyAutoDestroy) ::DeleteObject(m_hKyImage);
    m_hKyImage = nullptr;
    m_bKyAutoDestroy = false;
}

void CMFCButton::SetImage(HBITMAP hBitmap, BOOL bAutoDestroy)
{
    // Setting the same bitmap again must not release it, or the handle stored next would already
    // be deleted. Only the ownership flag is then updated.
    if (hBitmap != m_hKyImage) KyReleaseImage();
    m_hKyImage = hBitmap;
    m_bKyAutoDestroy = hBitmap && bAutoDestroy;
    KyShowImage();
}

void CMFCButton::KyAttachWidget(QWidget* widget)
{
    CButton::KyAttachWidget(widget);
    KyShowImage();
}

void CMFCButton::KyShowImage()
{
    // Without a widget nothing is drawn; KyAttachWidget calls this again when one arrives.
    auto* button = qobject_cast<QAbstractButton*>(m_pWidget);
    if (!button) return;
    KyGdi::Bitmap* bitmap = m_hKyImage ? KyGdi::BitmapOf(m_hKyImage) : nullptr;
    // No image, or a handle that leads to no bitmap, removes the icon.
    if (!bitmap) {
        button->setIcon(QIcon());
        return;
    }
    const QPixmap picture = QPixmap::fromImage(bitmap->Upright());
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
}

void CExtColorButton::KyOnClicked()
{
    // The colour is picked in the colour dialog (Prof-UIS shows a colour menu); the button keeps the focus,
    // as the parent's handler asks which control has it.
    const HWND self = m_hWnd;
    SetFocus();
    CColorDialog dialog(m_clrSelected, CC_FULLOPEN, GetParent());
    // The dialog runs a message loop in which this button may be destroyed, so the copied handle
    // is tested before any member is touched.
    if (dialog.DoModal() != IDOK || !IsWindow(self)) return;
    m_clrSelected = dialog.GetColor();
    KyShowColor();
    // The colour dialog took the focus; the parent decides by the focused control, so it comes back first.
    SetFocus();
    // Setting the focus runs handlers too, so the window is tested once more.
    if (!IsWindow(self)) return;
    // The parent receives the colour in wParam and this button's handle in lParam.
    if (CWnd* parent = GetParent())
        parent->SendMessage(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, static_cast<WPARAM>(m_clrSelected),
                            reinterpret_cast<LPARAM>(self));
}
