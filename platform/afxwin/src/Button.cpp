/*
 * Puts static and button controls on Qt widgets. KyCreateWidget picks the widget from the style
 * bits, KyAttachWidget sets it up and KyTextToWidget copies m_strText into it. A click travels
 * from Qt's clicked signal to KyOnClicked, which works out the new check state, writes it back
 * through SetCheck and then notifies with BN_CLICKED. The check state that counts is m_nCheck; the
 * widget just mirrors it. Button messages arrive in KyControlMessage and end in the same methods.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "QtText.h"
#include "afxwin/Controls.h"

IMPLEMENT_DYNAMIC(CStatic, KyControl)
IMPLEMENT_DYNAMIC(CButton, KyControl)

namespace {

using KyWin::ToQt;

// Windows marks mnemonics with '&' as Qt does; "&&" is a literal ampersand in both.
QString LabelText(const CString& s)
{
    return ToQt(s);
}

bool IsRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsCheck(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// The radio buttons of the group this one is in: from the group's first control (WS_GROUP) up to the next.
std::vector<CButton*> RadioGroup(CButton* button)
{
    // Stays empty when the button has no parent or is not among its children; KyOnClicked then
    // clears no other button but still checks this one.
    std::vector<CButton*> group;
    CWnd* parent = button->GetParent();
    if (!parent) return group;
    const std::vector<CWnd*> siblings = parent->KyChildren();
    auto it = std::find(siblings.begin(), siblings.end(), button);
    if (it == siblings.end()) return group;
    // With children A (WS_GROUP), B, C and D (WS_GROUP), starting at C walks back to A, then
    // collects A, B and C and stops at D. Without a WS_GROUP before it, the group starts at the
    // first sibling.
    auto first = it;
    while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    for (auto i = first; i != siblings.end(); ++i) {
        // The first control usually carries WS_GROUP itself, so without the exception the loop
        // would end at once.
        if (i != first && ((*i)->GetStyle() & WS_GROUP)) break;
        // Other controls inside the group are passed over without ending it.
        if (auto* b = dynamic_cast<CButton*>(*i); b && IsRadio(b->KyButtonType())) group.push_back(b);
    }
    return group;
}

}  // namespace

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

QWidget* CStatic::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* label = new QLabel(parent);
    switch (cs.style & SS_TYPEMASK) {
        case SS_CENTER:
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            break;
        case SS_RIGHT:
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            break;
        case SS_ETCHEDHORZ:
            label->setFrameShape(QFrame::HLine);
            label->setFrameShadow(QFrame::Sunken);
            break;
        case SS_BLACKRECT:
            label->setFrameShape(QFrame::Box);
            break;
        default:
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
    }
    // Must follow the switch, since it keeps the horizontal alignment chosen there and replaces
    // the vertical one: SS_CENTER goes from top to middle.
    if (cs.style & SS_CENTERIMAGE)
        label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    // setFrameStyle replaces both shape and shadow, so this overrides a frame set in the switch.
    if (cs.style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

void CStatic::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    // By default QLabel guesses the format, and text that looks like HTML would be rendered as
    // markup.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setTextFormat(Qt::PlainText);
}

namespace {

// Every "&" that no "&" follows is dropped, then each "&&" left to right becomes "&". A loop rather than a
// pattern: compiling one for each text cost more than the rest of setting it.
QString WithoutMnemonicMarks(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    // A run of marks loses its last one here, and the second loop then pairs up the rest: "A&&&&B"
    // becomes "A&&&B" and then "A&&B", while "&File" is already "File" after this loop.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != u'&' || (i + 1 < text.size() && text[i + 1] == u'&')) kept += text[i];
    QString shown;
    shown.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        shown += kept[i];
        if (kept[i] == u'&' && i + 1 < kept.size() && kept[i + 1] == u'&') ++i;
    }
    return shown;
}

}  // namespace

void CStatic::KyTextToWidget()
{
    if (auto* label = qobject_cast<QLabel*>(m_pWidget)) {
        QString text = LabelText(m_strText);
        // A static shows "&&" as one ampersand and drops single mnemonic marks unless SS_NOPREFIX.
        if (!(m_dwStyle & SS_NOPREFIX)) text = WithoutMnemonicMarks(text);
        label->setText(text);
    }
}

HICON CStatic::SetIcon(HICON hIcon)
{
    HICON previous = m_hIcon;
    // The handle is stored even without a label to show it, and the previous one goes back to the
    // caller undeleted.
    m_hIcon = hIcon;
    QPixmap pixmap;
    if (auto* label = qobject_cast<QLabel*>(m_pWidget); label && hIcon && KyQtIcon(hIcon, pixmap))
        label->setPixmap(pixmap);
    return previous;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

QWidget* CButton::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    const UINT type = static_cast<UINT>(cs.style) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return new QGroupBox(parent);
    // Tested before the check and radio kinds, so a push-like check box or radio button gets a
    // checkable push button, while KyOnClicked still goes by its type.
    if (cs.style & BS_PUSHLIKE) {
        auto* b = new QPushButton(parent);
        b->setCheckable(true);
        return b;
    }
    if (IsCheck(type)) {
        auto* box = new QCheckBox(parent);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        if (cs.style & BS_LEFTTEXT) box->setLayoutDirection(Qt::RightToLeft);
        return box;
    }
    if (IsRadio(type)) {
        auto* radio = new QRadioButton(parent);
        // Windows groups radio buttons by WS_GROUP, not by parent.
        radio->setAutoExclusive(false);
        if (cs.style & BS_LEFTTEXT) radio->setLayoutDirection(Qt::RightToLeft);
        return radio;
    }
    auto* push = new QPushButton(parent);
    // In a QDialog, push buttons are auto-default unless told otherwise and could take over Enter;
    // here the style alone decides.
    push->setAutoDefault(false);
    push->setDefault(type == BS_DEFPUSHBUTTON);
    return push;
}

void CButton::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    // The widget is the connection's context, so the lambda goes away with it. Qt does not emit
    // clicked for setChecked, so SetCheck cannot lead back into KyOnClicked.
    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        QObject::connect(b, &QAbstractButton::clicked, widget, [this] { KyOnClicked(); });
}

void CButton::KyOnClicked()
{
    const UINT type = KyButtonType();
    // Kept in a local so that the check before the notification tests the handle the click began
    // with.
    const HWND self = m_hWnd;
    if (IsCheck(type) || IsRadio(type) || (m_dwStyle & BS_PUSHLIKE)) {
        // The click changed Qt's state; Windows' state changes only for the automatic kinds.
        int next = m_nCheck;
        // An indeterminate box becomes checked, as an unchecked one does.
        if (type == BS_AUTOCHECKBOX) next = m_nCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        // Cycles unchecked, checked, indeterminate: 0, 1, 2 and back to 0.
        if (type == BS_AUTO3STATE) next = (m_nCheck + 1) % 3;
        if (type == BS_AUTORADIOBUTTON) {
            for (CButton* other : RadioGroup(this))
                if (other != this) other->SetCheck(BST_UNCHECKED);
            next = BST_CHECKED;
        }
        // Also needed when next equals m_nCheck: for the non-automatic kinds it undoes the toggle
        // Qt has already made.
        SetCheck(next);
    }
    if (IsWindow(self)) KyNotify(BN_CLICKED);
}

int CButton::GetCheck() const
{
    return m_nCheck;
}

void CButton::SetCheck(int nCheck)
{
    // Stored first and unconditionally, so GetCheck answers even with no widget or one that is not
    // checkable.
    m_nCheck = nCheck;
    KyInternalChange guard(m_bKyInternal);
    if (auto* box = qobject_cast<QCheckBox*>(m_pWidget)) {
        box->setCheckState(nCheck == BST_CHECKED         ? Qt::Checked
                           : nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget); b && b->isCheckable()) {
        // Such widgets have two states, so indeterminate shows as unchecked while m_nCheck keeps
        // it.
        b->setChecked(nCheck == BST_CHECKED);
    }
}

UINT CButton::GetState() const
{
    // The low two bits are the check state; pressed and focus are added above them. A checked
    // button with the focus gives 1 | 8 = 9.
    UINT state = static_cast<UINT>(m_nCheck) & 3;
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) {
        if (b->isDown()) state |= 0x0004;
        if (b->hasFocus()) state |= 0x0008;
    }
    return state;
}

void CButton::SetState(BOOL bHighlight)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) b->setDown(bHighlight != FALSE);
}

void CButton::SetButtonStyle(UINT nStyle, BOOL)
{
    // Replaces the button's own style bits in the low word and keeps the window styles in the high
    // word. The widget chosen in KyCreateWidget is not rebuilt; a push button just gains or loses
    // its default mark.
    m_dwStyle = (m_dwStyle & 0xFFFF0000) | (nStyle & 0xFFFF);
    if (auto* push = qobject_cast<QPushButton*>(m_pWidget))
        push->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

void CButton::Click()
{
    // An enabled button goes through Qt, whose signal calls KyOnClicked. A disabled one does
    // nothing, which is why the second test asks for a missing button widget before calling
    // KyOnClicked directly.
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget); b && b->isEnabled())
        b->click();
    else if (!qobject_cast<QAbstractButton*>(m_pWidget))
        KyOnClicked();
}

void CButton::KyTextToWidget()
{
    // QGroupBox is not a QAbstractButton, so it needs its own branch. The marks stay in the text
    // because Qt turns them into shortcuts here.
    if (auto* box = qobject_cast<QGroupBox*>(m_pWidget))
        box->setTitle(LabelText(m_strText));
    else if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget))
        b->setText(LabelText(m_strText));
}

BOOL CButton::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // TRUE means the message was handled and result holds the answer; anything not listed is left
    // to KyControl.
    switch (message) {
        case BM_GETCHECK:
            result = GetCheck();
            return TRUE;
        case BM_SETCHECK:
            SetCheck(static_cast<int>(wParam));
            result = 0;
            return TRUE;
        case BM_GETSTATE:
            result = GetState();
            return TRUE;
        case BM_SETSTATE:
            SetState(static_cast<BOOL>(wParam));
            result = 0;
            return TRUE;
        case BM_SETSTYLE:
            SetButtonStyle(static_cast<UINT>(wParam), static_cast<BOOL>(lParam));
            result = 0;
            return TRUE;
        case BM_CLICK:
            Click();
            result = 0;
            return TRUE;
        default:
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}
