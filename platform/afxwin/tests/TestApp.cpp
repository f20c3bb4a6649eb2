#include "TestApp.h"

#include "kywin32/MessageBox.h"

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(32901, &CTestApp::OnAppCommand)
END_MESSAGE_MAP()

static CTestApp theApp;

CTestApp& TheApp()
{
    return theApp;
}

MessageBoxLog& MessageBoxes()
{
    static MessageBoxLog log;
    return log;
}

static int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    MessageBoxes().texts.push_back(text ? text : L"");
    return MessageBoxes().answer;
}

void WindowTest::SetUp()
{
    KyTest::QtTest::SetUp();
    kywin32::SetMessageBoxHook(&RecordBox);
    MessageBoxes() = MessageBoxLog{};
    KyResetKeyState();
    Pump();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    theApp.commands.clear();
}

void WindowTest::TearDown()
{
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ReleaseCapture();
}

void WindowTest::Pump()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
