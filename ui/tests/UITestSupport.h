#pragma once
// The application object of the UI tests, a parent window that records its controls' notifications, and input
// made as a user makes it: Qt mouse and key events, the ones after a press posted so that a control's nested
// loop takes them.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <afxwin.h>

#include <functional>
#include <map>
#include <vector>

#include "kytest/QtTest.h"
#include "kyui/CMultiTree.h"

namespace KyUITest {

CWinApp& App();

// Runs Qt's and the queue's pending work.
void Pump(int ms = 0);

class WindowTest : public KyTest::QtTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct Notice {
    UINT code = 0;
    HTREEITEM item = nullptr;  // itemNew, or itemOld for a deselection
    bool emulated = false;
    POINT ptDrag{};
};

class NotifyParent : public CWnd {
public:
    std::vector<Notice> log;
    std::map<UINT, LRESULT> answers;
    std::function<void(NMHDR*)> onNotify;

    BOOL CreateParent(int cx = 400, int cy = 400)
    {
        return CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, cx, cy), nullptr, 0);
    }
    std::vector<UINT> Codes(UINT only = 0) const
    {
        std::vector<UINT> codes;
        for (const Notice& n : log)
            if (only ? n.code == only : (n.code != NM_CUSTOMDRAW && n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS))
                codes.push_back(n.code);
        return codes;
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const Notice& r : log) n += r.code == code;
        return n;
    }

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override;
};

inline QWidget* ClientOf(CWnd& wnd)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(wnd.KyWidget());
    return area ? area->viewport() : wnd.KyWidget();
}

inline QPoint Center(const RECT& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A press at `at` (client coordinates of `target`), then the moves and, unless `release` is false, the release:
// posted first, so that a nested loop of the press handler receives them. The cursor follows.
void Press(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, std::vector<QPoint> moves = {}, bool release = true);
void Key(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString());
// Posts a key press and release (for a nested loop).
void PostKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace KyUITest
