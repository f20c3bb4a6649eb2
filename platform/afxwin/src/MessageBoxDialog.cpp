/*
 * Shows Windows-style message boxes as QMessageBox dialogs. KyInstallMessageBoxDialog registers
 * ShowMessageBox as the hook; it translates the type bits into icon, buttons and default button,
 * then pumps thread messages until the box closes. The button clicked is mapped back to its
 * Windows id through the same list that created the buttons.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "afxwin/WinApp.h"
#include "afxwin/Wnd.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

namespace {

// Pairs each Qt button with the id to return. The order matters, since the default button is
// chosen by index.
struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet ButtonsOf(UINT type)
{
    using B = QMessageBox;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}};
        case MB_ABORTRETRYIGNORE:
            return {{{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}}};
        case MB_YESNOCANCEL:
            return {{{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}};
        case MB_YESNO:
            return {{{B::Yes, IDYES}, {B::No, IDNO}}};
        case MB_RETRYCANCEL:
            return {{{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}}};
        // Types not listed above get a single OK button.
        default:
            return {{{B::Ok, IDOK}}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// One language per box: its buttons in Japanese when the thread's language is, or when the text is Japanese.
bool IsJapanese(LPCWSTR text)
{
    if (PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE) return true;
    // Looks for kana (0x3040 to 0x30FF) or ideographs (0x3400 to 0x9FFF); one such character is
    // enough. A null text ends the loop at once.
    for (const wchar_t* c = text; c && *c; ++c)
        if ((*c >= 0x3040 && *c <= 0x30FF) || (*c >= 0x3400 && *c <= 0x9FFF)) return true;
    return false;
}

// The ampersand marks the keyboard mnemonic; the Japanese labels carry it as a Latin letter in
// brackets.
const wchar_t* ButtonText(int id, bool japanese)
{
    switch (id) {
        case IDOK:
            return L"OK";
        case IDCANCEL:
            return japanese ? L"キャンセル" : L"Cancel";
        case IDYES:
            return japanese ? L"はい(&Y)" : L"&Yes";
        case IDNO:
            return japanese ? L"いいえ(&N)" : L"&No";
        case IDABORT:
            return japanese ? L"中止(&A)" : L"&Abort";
        case IDRETRY:
            return japanese ? L"再試行(&R)" : L"&Retry";
        case IDIGNORE:
            return japanese ? L"無視(&I)" : L"&Ignore";
        default:
            return L"";
    }
}

// The message box as a Qt dialog, modal over its owner, with the thread's messages still pumped while it
// is open (Windows' MessageBox runs a modal loop of its own too).
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // Widgets need a QApplication, so without one no box is shown and the type's default button is
    // the answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return kywin32::DefaultMessageBoxButton(type);
    CWnd* ownerWnd = CWnd::FromHandle(owner);
    if (!ownerWnd) ownerWnd = AfxGetMainWnd();
    QWidget* parent = ownerWnd && ownerWnd->KyWidget() ? ownerWnd->KyWidget()->window() : nullptr;
    // The box can be deleted along with its parent while messages are dispatched. The QPointer
    // then turns null, which ends the loop and skips the reading of the result.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setIcon(IconOf(type));
    box->setText(QString::fromWCharArray(text ? text : L""));
    box->setWindowTitle(QString::fromWCharArray(caption ? caption : AfxGetAppName()));
    const ButtonSet set = ButtonsOf(type);
    // MB_DEFBUTTON2 is 0x100 and gives index 1. The index is limited to the last button, so
    // MB_DEFBUTTON4 on a Yes/No box (3) ends up at 1, which is No.
    const size_t defaultIndex = std::min<size_t>(((type & MB_DEFMASK) >> 8), set.buttons.size() - 1);
    const bool japanese = IsJapanese(text);
    for (size_t i = 0; i < set.buttons.size(); ++i) {
        QPushButton* b = box->addButton(set.buttons[i].first);
        b->setText(QString::fromWCharArray(ButtonText(set.buttons[i].second, japanese)));
        if (i == defaultIndex) box->setDefaultButton(b);
    }
    box->setWindowModality(Qt::ApplicationModal);
    // open() returns immediately; the loop below is what holds the caller until the box closes.
    box->open();
    bool quit = false;
    int quitCode = 0;
    while (box && box->isVisible()) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the box and goes on to the outer loop.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The answer if the box was deleted or closed without a button.
    int result = IDCANCEL;
    if (box) {
        const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
        for (const auto& [button, id] : set.buttons)
            if (button == clicked) result = id;
        // A box with only OK has no cancel to report, so closing it without a click still gives
        // IDOK.
        if (!box->clickedButton() && set.buttons.size() == 1) result = set.buttons.front().second;
        box->hide();
        delete box;
    }
    // GetMessageW has taken WM_QUIT off the queue, so it is posted again with the same exit code.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

}  // namespace

void KyInstallMessageBoxDialog()
{
    kywin32::SetMessageBoxHook(&ShowMessageBox);
}
