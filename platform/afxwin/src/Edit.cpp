/*
 * Presents a Windows edit control on top of Qt: a QPlainTextEdit for the multi-line style, a
 * QLineEdit otherwise. Methods find out which one they have with qobject_cast and do little or
 * nothing when there is no widget. Changes in the widget flow back into the stored text and out as
 * EN_ notifications, while text set by the program takes the opposite path. Windows edit messages
 * are translated into calls of the same public methods.
 */
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>

#include "QtText.h"
#include "afxwin/Controls.h"
#include "afxwin/WndScroll.h"

IMPLEMENT_DYNAMIC(CEdit, KyControl)

namespace {

using KyWin::ToQt;

// Windows' multi-line edits take "\r\n"; Qt's take "\n".
QString ToPlain(QString s)
{
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
QString ToWindows(QString s)
{
    // Expects Qt text with bare "\n". Text that already has "\r\n" would come out as "\r\r\n", so
    // this is applied only to what the widget returns.
    return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CEdit::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    // The kind of widget is settled here from the style; the rest of the class asks the widget,
    // not the style, which kind it is.
    if (cs.style & ES_MULTILINE) {
        auto* text = new QPlainTextEdit(parent);
        text->setReadOnly((cs.style & ES_READONLY) != 0);
        // Either horizontal scrolling style turns wrapping off; without them lines wrap at the
        // widget's width.
        text->setLineWrapMode((cs.style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                         : QPlainTextEdit::WidgetWidth);
        return text;
    }
    auto* line = new QLineEdit(parent);
    line->setReadOnly((cs.style & ES_READONLY) != 0);
    if (cs.style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
    if (cs.style & ES_CENTER) line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Comes after the centre test, so right alignment wins if both bits are set.
    if (cs.style & ES_RIGHT) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // ES_NUMBER: only digits can be typed (text set by the program is not checked).
    if (cs.style & ES_NUMBER)
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), line));
    return line;
}

void CEdit::KyAttachWidget(QWidget* widget)
{
    KyControl::KyAttachWidget(widget);
    auto changed = [this](const QString& text) {
        // The stored text is brought up to date even for internal changes; only the modified flag
        // and the notifications are skipped for those.
        KyTextFromWidget(text);
        if (m_bKyInternal) return;
        m_bModified = true;
        KyNotify(EN_UPDATE);
        // The handler of EN_UPDATE may have destroyed the window, so the handle is checked again
        // before the second notification.
        if (m_hWnd) KyNotify(EN_CHANGE);
    };
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // textChanged fires for typing and for setText alike, whereas textEdited below fires only
        // for edits by the user. That difference is what lets the limit spare text set by the
        // program.
        QObject::connect(line, &QLineEdit::textChanged, widget, changed);
        QObject::connect(line, &QLineEdit::textEdited, widget, [this](const QString& text) {
            // The limit holds for typing only; text set by the program may be longer.
            auto* edit = static_cast<QLineEdit*>(m_pWidget);
            if (static_cast<UINT>(text.size()) > m_nLimit) {
                // setText moves the cursor to the end, so its place is saved first and kept within
                // the shortened text. With a limit of 5 and a sixth character typed at the end,
                // the cursor is at 6 and goes back to 5.
                const int pos = std::min(edit->cursorPosition(), static_cast<int>(m_nLimit));
                edit->setText(text.left(static_cast<int>(m_nLimit)));
                edit->setCursorPosition(pos);
                KyNotify(EN_MAXTEXT);
                return;
            }
            if (m_dwStyle & (ES_UPPERCASE | ES_LOWERCASE)) {
                auto* edit = static_cast<QLineEdit*>(m_pWidget);
                const int pos = edit->cursorPosition();
                // setText does not emit textEdited, so this handler does not call itself.
                edit->setText((m_dwStyle & ES_UPPERCASE) ? text.toUpper() : text.toLower());
                edit->setCursorPosition(pos);
            }
        });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // This signal carries no text, so the text is fetched from the widget and given Windows
        // line ends before it takes the same route as the single-line one.
        QObject::connect(text, &QPlainTextEdit::textChanged, widget, [this, changed] {
            changed(ToWindows(static_cast<QPlainTextEdit*>(m_pWidget)->toPlainText()));
        });
    }
}

void CEdit::KyTextToWidget()
{
    // Setting the text sends EN_CHANGE as WM_SETTEXT does; the modified flag is cleared.
    const QString text = ToQt(m_strText);
    const bool saved = m_bKyInternal;
    // Until the control is fully created, setting the text must not notify the parent. The earlier
    // value is saved and put back so that an enclosing internal change stays internal.
    if (!m_bKyCreated) m_bKyInternal = true;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        // Equal text is not set again, which avoids a needless EN_CHANGE and leaves the cursor
        // alone.
        if (line->text() != text) line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        if (plain->toPlainText() != ToPlain(text)) plain->setPlainText(ToPlain(text));
    }
    m_bKyInternal = saved;
    // Has to come after the text is set, because the change handler sets the flag to true on the
    // way.
    m_bModified = false;
}

void CEdit::KyOnQtEvent(QEvent* event)
{
    KyControl::KyOnQtEvent(event);
    if (event->type() == QEvent::FocusIn) KyNotify(EN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) KyNotify(EN_KILLFOCUS);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        const int n = static_cast<int>(line->text().size());
        if (nStartChar < 0) {  // -1 removes the selection
            line->deselect();
            return;
        }
        // A negative or too large end means the end of the text. With 5 characters, (0, -1)
        // selects all 5 and (2, 9) becomes start 2, end 5.
        if (nEndChar < 0 || nEndChar > n) nEndChar = n;
        nStartChar = std::min(nStartChar, n);
        // Qt wants a start and a length here, not two positions: 2 to 5 is passed as 2 and 3.
        line->setSelection(nStartChar, nEndChar - nStartChar);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        QTextCursor c = plain->textCursor();
        const int n = static_cast<int>(plain->toPlainText().size());
        if (nStartChar < 0) {
            c.clearSelection();
        } else {
            if (nEndChar < 0 || nEndChar > n) nEndChar = n;
            // The first call places both anchor and cursor; the second moves just the cursor, and
            // the span between them is the selection.
            c.setPosition(std::min(nStartChar, n));
            c.setPosition(nEndChar, QTextCursor::KeepAnchor);
        }
        // textCursor() returned a copy, so nothing changes in the widget until the cursor is set
        // back.
        plain->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // Without a widget both values stay 0. Without a selection both give the cursor position, so
    // start equals end.
    nStartChar = nEndChar = 0;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        if (line->hasSelectedText()) {
            nStartChar = line->selectionStart();
            nEndChar = line->selectionEnd();
        } else {
            nStartChar = nEndChar = line->cursorPosition();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        const QTextCursor c = plain->textCursor();
        nStartChar = c.selectionStart();
        nEndChar = c.selectionEnd();
    }
}

DWORD CEdit::GetSel() const
{
    int s = 0, e = 0;
    GetSel(s, e);
    // Start goes in the low word and end in the high word: 2 and 5 give 0x00050002. Each half has
    // 16 bits, so positions above 65535 need the overload with two references.
    return MAKELONG(s, e);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL)
{
    // A null pointer counts as empty text. The insert calls below replace the selection, or insert
    // at the cursor if there is none.
    const QString text = QString::fromWCharArray(lpszNewText ? lpszNewText : L"");
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget))
        line->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget))
        plain->insertPlainText(ToPlain(text));
}

// A character that did not come with a key press (posted or sent) reaches the widget as typing.
void CEdit::KyType(UINT nChar)
{
    if (!m_pWidget || nChar == 0) return;
    // Backspace and Return are recognised by key code, other characters by their text. 'A' is sent
    // as Key_unknown with the text "A", while backspace is sent as Key_Backspace with no text.
    const int key = nChar == VK_BACK ? Qt::Key_Backspace : nChar == VK_RETURN ? Qt::Key_Return : Qt::Key_unknown;
    const QString text = nChar == VK_BACK ? QString() : QString::fromUcs4(reinterpret_cast<const char32_t*>(&nChar), 1);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // event() is protected in the widget classes but public in QObject, hence the cast; the call
    // is virtual and still reaches the widget's own handling. The event lives on the stack, which
    // is fine as it is handled before the call returns.
    static_cast<QObject*>(m_pWidget)->event(&press);
}

void CEdit::SetLimitText(UINT nMax)
{
    // 0 means as much as the control can hold.
    m_nLimit = nMax ? nMax : 0x7FFFFFFE;
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    // The style bit is changed along with the widget, so code that reads the style sees the
    // current state.
    m_dwStyle = bReadOnly ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~static_cast<DWORD>(ES_READONLY));
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->setReadOnly(bReadOnly != FALSE);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->setReadOnly(bReadOnly != FALSE);
    return TRUE;
}

int CEdit::GetLineCount() const
{
    // Counts blocks, that is, lines ended by a line break; a long line that wraps on screen counts
    // once.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) return plain->blockCount();
    return 1;
}

BOOL CEdit::CanUndo() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) return line->isUndoAvailable() ? TRUE : FALSE;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget))
        return plain->document()->isUndoAvailable() ? TRUE : FALSE;
    return FALSE;
}

BOOL CEdit::Undo()
{
    // Lets the caller tell an undo from a request with nothing to take back, which returns FALSE.
    if (!CanUndo()) return FALSE;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->undo();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->undo();
    return TRUE;
}

void CEdit::Clear()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->del();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->textCursor().removeSelectedText();
}

void CEdit::Copy()
{
    // A null pointer passes through qobject_cast as null, so without a widget neither branch runs;
    // otherwise at most one does.
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->copy();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->copy();
}

void CEdit::Cut()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->cut();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->cut();
}

void CEdit::Paste()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->paste();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->paste();
}

BOOL CEdit::KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // TRUE means the message was handled, with its answer in result. Clearing it first gives
    // messages without an answer, such as WM_COPY, a defined 0.
    result = 0;
    switch (message) {
        case EM_SETSEL:
            // Narrowing to int turns a -1 packed into WPARAM back into -1, which SetSel takes as
            // removing the selection.
            SetSel(static_cast<int>(wParam), static_cast<int>(lParam));
            return TRUE;
        case EM_GETSEL:
            result = static_cast<LRESULT>(GetSel());
            return TRUE;
        case EM_REPLACESEL:
            ReplaceSel(reinterpret_cast<LPCWSTR>(lParam), static_cast<BOOL>(wParam));
            return TRUE;
        case EM_LIMITTEXT:
            SetLimitText(static_cast<UINT>(wParam));
            return TRUE;
        case EM_GETLIMITTEXT:
            result = static_cast<LRESULT>(GetLimitText());
            return TRUE;
        case EM_SETREADONLY:
            result = SetReadOnly(static_cast<BOOL>(wParam));
            return TRUE;
        case EM_GETMODIFY:
            result = GetModify();
            return TRUE;
        case EM_SETMODIFY:
            SetModify(static_cast<BOOL>(wParam));
            return TRUE;
        case EM_GETLINECOUNT:
            result = GetLineCount();
            return TRUE;
        case EM_CANUNDO:
            result = CanUndo();
            return TRUE;
        case EM_UNDO:
        case WM_UNDO:
            result = Undo();
            return TRUE;
        case WM_CUT:
            Cut();
            return TRUE;
        case WM_COPY:
            Copy();
            return TRUE;
        case WM_PASTE:
            Paste();
            return TRUE;
        case WM_CLEAR:
            Clear();
            return TRUE;
        case WM_CHAR:
        case WM_IME_CHAR:
            // Characters sent as messages are replayed as key presses, so they meet the same limit
            // and case rules as typing.
            KyType(static_cast<UINT>(wParam));
            return TRUE;
        case WM_GETDLGCODE:
            // A multi-line edit claims all keys, so that a dialog leaves keys such as Enter to it.
            result = (m_dwStyle & ES_MULTILINE) ? 0x0004 /* DLGC_WANTALLKEYS */ : 0x0080;
            return TRUE;
        default:
            // Whatever is not specific to edits goes to the base class, which also decides the
            // return value.
            return KyControl::KyControlMessage(message, wParam, lParam, result);
    }
}
