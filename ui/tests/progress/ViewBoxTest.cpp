#include <gtest/gtest.h>

#include <QTimer>

#include "ProgressTestApp.h"
#include "kyui/ViewBoxDialog.h"
#include "kywin32/MessageBox.h"

namespace {

// Applies nothing to a view: counts the calls and starts from the given bounds and values.
template <class T>
class TestBox : public KyUI::ViewBoxBaseDialog<T> {
public:
    using Base = KyUI::ViewBoxBaseDialog<T>;
    using Values = std::array<T, 7>;
    TestBox(int resolution, Values bounds, Values values, typename Base::ClipMode mode, CWnd* parent)
        : Base(nullptr, mode, parent), m_res(resolution), m_startBounds(bounds), m_startValues(values)
    {
    }
    int updates = 0, clears = 0, trims = 0;

protected:
    void OnInitBoundary() override
    {
        this->m_resolution = {m_res, m_res, m_res, m_res};
        this->m_bounds = m_startBounds;
        this->m_values = m_startValues;
    }
    void OnUpdateClipPlane() override { ++updates; }
    void OnClearClipPlane() override { ++clears; }
    void OnTrimVoxel() override { ++trims; }

private:
    int m_res;
    Values m_startBounds, m_startValues;
};

constexpr UINT kEdits[] = {1125, 1119, 1126, 1120, 1127, 1121, 1128};

class ViewBoxTest : public KyUITest::ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        CreateMainWindow();
        kywin32::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        kywin32::SetMessageBoxHook(nullptr);
        ProgressTest::TearDown();
    }
    template <class T>
    static CString Type(TestBox<T>& box, int index, const wchar_t* text)
    {
        box.SetDlgItemText(static_cast<int>(kEdits[index]), text);
        box.SendMessage(WM_COMMAND, MAKEWPARAM(kEdits[index], EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(box.GetDlgItem(kEdits[index])->m_hWnd));
        CString shown;
        box.GetDlgItemText(static_cast<int>(kEdits[index]), shown);
        return shown;
    }
    template <class T>
    static CString Slide(TestBox<T>& box, int index, int pos)
    {
        CSliderCtrl& slider = box.GetSlider(index);
        slider.SetPos(pos);
        box.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(slider.m_hWnd));
        CString shown;
        box.GetDlgItemText(static_cast<int>(kEdits[index]), shown);
        return shown;
    }
};

// Edit and slider arithmetic of both forms: positions truncate, a minimum above the maximum stops one step
// below it, values outside the bounds pin the slider at the end, the int form divides as integers.
TEST_F(ViewBoxTest, EditAndSliderMaths)
{
    struct Step {
        bool slide;  // else type the text
        int index;
        const wchar_t* text;
        int pos;
        const wchar_t* shownInt;
        int sliderInt;
        const wchar_t* shownDouble;
        int sliderDouble;
    };
    // Bounds X [0, 7], Y [-10, 10], Z [0, 100]; resolution 3 (int) and 3 (double).
    const Step steps[] = {
        {false, 0, L"2", 0, L"2", 0, L"2", 0},  // (2 - 0) * 3 / 7 truncates to 0
        {false, 0, L"5", 0, L"5", 2, L"5", 2},
        {false, 0, L"9", 0, L"4", 2, L"4.666666666666667", 2},      // above the maximum: one step below it
        {true, 0, nullptr, 1, L"2", 1, L"2.333333333333333", 1},    // integer division in the int form
        {false, 1, L"50", 0, L"7", 3, L"7", 3},                     // outside the bounds: pinned at the end
        {false, 3, L"-20", 0, L"-3", 1, L"-3.333333333333333", 1},  // a maximum below the minimum slider's + 1
        {true, 5, nullptr, 0, L"33", 1, L"33.33333333333334", 1},   // the maximum slider kept above the minimum
    };
    TestBox<int> ints(3, {0, 7, -10, 10, 0, 100, 0}, {0, 7, -10, 10, 0, 100, 0}, TestBox<int>::ClipModeNone, m_pMain);
    TestBox<double> doubles(3, {0, 7, -10, 10, 0, 100, 0}, {0, 7, -10, 10, 0, 100, 0}, TestBox<double>::ClipModeNone,
                            m_pMain);
    ASSERT_TRUE(ints.Create(2121, m_pMain));
    ASSERT_TRUE(doubles.Create(2121, m_pMain));
    EXPECT_EQ(ints.updates, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.index << " " << (s.text ? s.text : L"slide"));
        const CString i = s.slide ? Slide(ints, s.index, s.pos) : Type(ints, s.index, s.text);
        const CString d = s.slide ? Slide(doubles, s.index, s.pos) : Type(doubles, s.index, s.text);
        EXPECT_EQ(i, CString(s.shownInt));
        EXPECT_EQ(ints.GetSlider(s.index).GetPos(), s.sliderInt);
        EXPECT_EQ(d.Left(12), CString(s.shownDouble).Left(12));
        EXPECT_EQ(doubles.GetSlider(s.index).GetPos(), s.sliderDouble);
    }
    EXPECT_EQ(ints.updates, 1 + static_cast<int>(std::size(steps)));
    // Text that is not a number changes nothing.
    const int updates = doubles.updates;
    doubles.SetDlgItemText(1125, L"abc");
    doubles.SendMessage(WM_COMMAND, MAKEWPARAM(1125, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(doubles.GetDlgItem(1125)->m_hWnd));
    EXPECT_EQ(doubles.updates, updates);
    ints.DestroyWindow();
    doubles.DestroyWindow();
}

// Without an R maximum the R row is gone and the dialog shorter; with one, R follows its slider.
TEST_F(ViewBoxTest, RRow)
{
    TestBox<double> without(10, {0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0}, TestBox<double>::ClipModeNone, m_pMain);
    TestBox<double> with(10, {0, 1, 0, 1, 0, 1, 5}, {0, 1, 0, 1, 0, 1, 2}, TestBox<double>::ClipModeNone, m_pMain);
    ASSERT_TRUE(without.Create(2121, m_pMain));
    ASSERT_TRUE(with.Create(2121, m_pMain));
    CRect a, b;
    without.GetWindowRect(&a);
    with.GetWindowRect(&b);
    EXPECT_LT(a.Height(), b.Height());
    EXPECT_EQ(without.GetDlgItem(1218), nullptr);
    EXPECT_EQ(without.GetDlgItem(1128), nullptr);
    EXPECT_EQ(without.GetDlgItem(3011), nullptr);
    ASSERT_NE(with.GetDlgItem(1218), nullptr);
    EXPECT_EQ(with.GetSlider(6).GetPos(), 4);
    CString shown;
    with.GetDlgItemText(1129, shown);
    EXPECT_EQ(shown, CString(L"5"));
    EXPECT_EQ(Slide(with, 6, 6), CString(L"3"));
    with.SetDlgItemText(1128, L"9");
    with.SendMessage(WM_COMMAND, MAKEWPARAM(1128, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(with.GetDlgItem(1128)->m_hWnd));
    with.GetDlgItemText(1128, shown);
    EXPECT_EQ(shown, CString(L"5"));
    EXPECT_EQ(with.GetSlider(6).GetPos(), 10);
    without.DestroyWindow();
    with.DestroyWindow();
}

// The buttons of the three clip modes; Apply, Cancel and Trim end the wait.
TEST_F(ViewBoxTest, ClipModesAndEnds)
{
    const TestBox<int>::Values v{0, 10, 0, 10, 0, 10, 0};
    CRect applyPlace;
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        TestBox<int> box(10, v, v, static_cast<TestBox<int>::ClipMode>(mode), m_pMain);
        ASSERT_TRUE(box.Create(2121, m_pMain));
        box.ShowWindow(SW_SHOW);
        Pump();
        CWnd* apply = box.GetDlgItem(2122);
        CWnd* trim = box.GetDlgItem(2119);
        EXPECT_EQ(apply && apply->IsWindowVisible(), mode != 2);
        ASSERT_TRUE(trim);
        EXPECT_EQ(trim->IsWindowVisible() != FALSE, mode != 0);
        CRect place;
        (mode == 2 ? trim : apply)->GetWindowRect(&place);
        box.ScreenToClient(&place);
        if (mode == 1) applyPlace = place;
        if (mode == 2) {
            // Where Apply was (its right edge: the button fits its own text).
            EXPECT_EQ(place.right, applyPlace.right);
            EXPECT_EQ(place.top, applyPlace.top);
            CString text;
            trim->GetWindowText(text);
            EXPECT_EQ(text, CString(L"Execute Trimming"));
        }
        box.DestroyWindow();
    }
    struct End {
        int mode;
        UINT button;
        INT_PTR result;
        int clears, trims;
    };
    for (const End& e : {End{1, 2122, IDOK, 0, 0}, End{1, IDCANCEL, IDCANCEL, 1, 0}, End{1, 2119, IDCANCEL, 1, 1},
                         End{2, 2119, IDCANCEL, 1, 1}}) {
        TestBox<int> box(10, v, v, static_cast<TestBox<int>::ClipMode>(e.mode), m_pMain);
        QTimer::singleShot(10, [&] { static_cast<CButton*>(box.GetDlgItem(static_cast<int>(e.button)))->Click(); });
        EXPECT_EQ(box.DoModelessWait(), e.result) << e.button;
        EXPECT_EQ(box.clears, e.clears);
        EXPECT_EQ(box.trims, e.trims);
        box.DestroyWindow();
    }
}

}  // namespace
