#pragma once
// The application object of the test process and helpers shared by the window tests.
#include <QCoreApplication>

#include <string>
#include <vector>

#include "afxwin.h"
#include "kytest/QtTest.h"

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"KyTest") {}
    int idleCalls = 0;
    std::vector<UINT> commands;
    BOOL OnIdle(LONG lCount) override
    {
        ++idleCalls;
        return CWinApp::OnIdle(lCount);
    }
    afx_msg void OnAppCommand() { commands.push_back(32901); }
    DECLARE_MESSAGE_MAP()
};

CTestApp& TheApp();

// Message boxes of the test run: recorded, answered with `answer`.
struct MessageBoxLog {
    std::vector<std::wstring> texts;
    int answer = IDOK;
};
MessageBoxLog& MessageBoxes();

class WindowTest : public KyTest::QtTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs Qt's and the queue's pending work without blocking.
    static void Pump();
};
