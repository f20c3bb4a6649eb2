// libFuzzer target: any bytes as a delimited text file loaded into a grid window (comma and TAB separators),
// saved and loaded again.
#include <QApplication>

#include <afxwin.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "kyui/gridctrl/GridCtrl.h"
#include "kywin32/MessageBox.h"

namespace {

// Answers with the box's default button, so a load or save that reports a problem does not wait
// for a user.
int Answer(HWND, LPCWSTR, LPCWSTR, UINT type)
{
    return kywin32::DefaultMessageBoxButton(type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The static initializer installs the hook on the first input only; later inputs run with it
    // in place.
    static const auto previous = kywin32::SetMessageBoxHook(&Answer);
    (void)previous;
    static int argc = 1;
    static char name[] = "fuzz-grid-load";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Set before the QApplication is built, since Qt picks its platform plugin in that
        // constructor. argc and argv are static because Qt keeps referring to them.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    const std::string& path = WriteFuzzFile(data, size, ".txt");
    const std::wstring wide(path.begin(), path.end());
    static CWnd* parent = [] {
        auto* wnd = new CWnd;
        wnd->CreateEx(0, nullptr, L"parent", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0);
        return wnd;
    }();
    for (const wchar_t separator : {L',', L'\t'}) {
        KyUI::CGridCtrl grid;
        grid.Create(CRect(0, 0, 300, 200), parent, 1, WS_CHILD);
        // Save writes over the input file, so after a successful comma pass the TAB pass reads
        // that pass's output.
        if (grid.Load(wide.c_str(), separator) && grid.Save(wide.c_str(), separator))
            grid.Load(wide.c_str(), separator);
    }
    return 0;
}
