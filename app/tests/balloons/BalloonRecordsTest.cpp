// The balloon tool's records without a view: ids and numbers, hit tests, drags, re-attachment, Ctrl+click deletion,
// and the candidates of a balloon's target with their dialog lines.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <kymodel/KymModel.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kyfoundation/Strings.h>

#include <algorithm>

#include "merovant/BOMInstance.h"
#include "merovant/BalloonTool.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/PartsAssyCandidate.h"
#include "merovant/Resource.h"
#include "merovant/RunLanguage.h"
#include "merovant/SelectPartsAssyDialog.h"

namespace {

// Builds a balloon record centred on x, y. The leader ids go into m_list2, the list that ties a
// balloon to its leaders.
std::shared_ptr<C3DPlaceData_Balloon> Balloon(const std::wstring& id, const std::wstring& text, int x, int y,
                                              std::vector<std::wstring> leaders = {})
{
    auto b = MakeBalloonRecord();
    b->m_id = id;
    b->m_text = text;
    b->m_x = x;
    b->m_y = y;
    b->m_list2 = std::move(leaders);
    return b;
}

// Builds a leader whose points run from the free end to the one at the balloon: the last point is
// the attached one.
std::shared_ptr<C3DPlaceData_Leader> Leader(const std::wstring& id, std::vector<std::pair<int, int>> points)
{
    auto l = std::make_shared<C3DPlaceData_Leader>();
    l->m_id = id;
    l->m_points = std::move(points);
    return l;
}

// Distance in pixels from a leader point to a centre, used to tell whether the point lies on a
// balloon's circle.
double Distance(std::pair<int, int> p, int x, int y)
{
    return std::hypot(p.first - x, p.second - y);
}

}  // namespace

TEST(BalloonRecords, NewRecordHasTheDefaults)
{
    const auto b = MakeBalloonRecord();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetType(), C3DPlaceData::TYPE_BALLOON);
    EXPECT_TRUE(b->m_id.empty());
    EXPECT_TRUE(b->m_text.empty());
    EXPECT_EQ(b->m_nKind, 0);
    EXPECT_TRUE(b->m_list1.empty() && b->m_list2.empty() && b->m_list3.empty());
    EXPECT_EQ(b->m_x, 0);
    EXPECT_EQ(b->m_y, 0);
    // Three lines of the guide, from the program's strings: in the run's language, Japanese as the menus are.
    SetUpRunLanguage();
    const BalloonTool tool;
    // Taken while the run's languages are in force. The next line clears the process setting again
    // so that it does not reach later tests.
    const std::wstring guide = tool.GetGuideText();
    ::SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, nullptr, nullptr);
    EXPECT_FALSE(guide.empty());
    ::SetThreadUILanguage(kywin32::kLangJapanese);
    // The expected text is loaded with the thread set to Japanese, so the comparison holds
    // whatever the machine's own language is.
    EXPECT_EQ(guide, Ky::LoadResourceString(IDS_BALLOON_GUIDE));
    ::SetThreadUILanguage(0);
    // Two line breaks make three lines.
    EXPECT_EQ(std::count(guide.begin(), guide.end(), L'\n'), 2);
    // The radius the hit bounds below build on: 18 plus 3 gives a reach of 21 pixels.
    EXPECT_EQ(tool.m_radius, 18.0);
    EXPECT_EQ(tool.m_highlightColor, ON_Color(255, 0, 0, 127));
    EXPECT_EQ(tool.m_anchorPoint, CPoint(0, 0));
    EXPECT_FALSE(tool.m_bCreating || tool.m_bEditing);
}

// New ids and numbers are one more than the largest found, not the count plus one, so gaps are not
// filled: the texts "12" and "3" give 13.
TEST(BalloonRecords, IdsAndNumbersCountOverTheRecords)
{
    const struct Case {
        const char* what;
        // Ids and texts are paired by index into balloons; either list may be the longer one.
        std::vector<std::wstring> balloonIds, texts, leaderIds;
        // Expected results. Numbers are read as leading integers, so " +5x" counts as 5 and "-9"
        // as less, which makes the next number 6. A text without a number counts as 0. For the
        // largest int, "99999999999" is held at 2147483647, and adding one must not overflow: the
        // result is 2147483648.
        std::wstring balloon, number, leader;
    } cases[] = {
        {"none", {}, {}, {}, L"balloon_1", L"1", L"leader_1"},
        {"one", {L"balloon_1"}, {L"1"}, {L"leader_1"}, L"balloon_2", L"2", L"leader_2"},
        {"non-number id", {L"balloon_7", L"balloon_x"}, {L"1", L"2"}, {}, L"balloon_8", L"3", L"leader_1"},
        {"text A counts 0", {L"balloon_1"}, {L"A"}, {}, L"balloon_2", L"1", L"leader_1"},
        {"text 12", {L"balloon_1", L"balloon_2"}, {L"12", L"3"}, {}, L"balloon_3", L"13", L"leader_1"},
        {"leading blanks and sign",
         {L"balloon_ 4"},
         {L" +5x", L"-9"},
         {L"leader_-3", L"leader_ 6"},
         L"balloon_5",
         L"6",
         L"leader_7"},
        // Shorter than the prefix: 0, whatever the characters.
        {"short ids", {L"b9", L"balloon"}, {L""}, {L"l9", L"leader"}, L"balloon_1", L"1", L"leader_1"},
        // The prefix itself is not compared.
        {"other prefix", {L"BALLOON_41"}, {}, {L"LEADER_17"}, L"balloon_42", L"1", L"leader_18"},
        {"largest int",
         {L"balloon_2147483647"},
         {L"99999999999"},
         {},
         L"balloon_2147483648",
         L"2147483648",
         L"leader_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BalloonTool tool;
        for (std::size_t i = 0; i < c.balloonIds.size(); ++i)
            tool.m_records.push_back(Balloon(c.balloonIds[i], i < c.texts.size() ? c.texts[i] : L"", 0, 0));
        // Texts beyond the last id become balloons with an empty id, which counts as 0 for the
        // next id.
        for (std::size_t i = c.balloonIds.size(); i < c.texts.size(); ++i)
            tool.m_records.push_back(Balloon(L"", c.texts[i], 0, 0));
        // The two points are arbitrary; the id alone matters here.
        for (const auto& id : c.leaderIds) tool.m_records.push_back(Leader(id, {{0, 0}, {1, 1}}));
        // A record that is neither balloon nor leader, to see that the counting passes over other
        // types.
        tool.m_records.push_back(std::make_shared<C3DPlaceData_WorkPlane>());
        EXPECT_EQ(tool.MakeNewBalloonId(), c.balloon);
        EXPECT_EQ(tool.MakeNextBalloonNumber(), c.number);
        // Leaders are counted apart from balloons: with balloon_7 present and no leader, the next
        // one is leader_1.
        EXPECT_EQ(tool.MakeNewLeaderId(), c.leader);
    }
}

// Pins down how far from a balloon or a leader point a click still counts, and what gets selected
// along with it.
TEST(BalloonRecords, HitBounds)
{
    BalloonTool tool;
    // Lists leader_1 but not leader_2, so `other` below belongs to no balloon.
    auto b = Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1"});
    auto l = Leader(L"leader_1", {{300, 300}, {200, 200}});
    auto other = Leader(L"leader_2", {{400, 400}, {450, 450}});
    tool.m_records = {b, l, other};
    const struct Case {
        const char* what;
        CPoint at;
        bool hit;
        // The expected selection in order: the record that was hit first, then those tied to it.
        std::vector<std::shared_ptr<C3DPlaceData>> selected;
        // Index of the leader point under the click, or kNoPoint for a balloon or a miss. Balloons
        // are tested by circle: 12 and 17 off give 144 + 289 = 433, below 21 * 21 = 441, while 22
        // pixels off give 484. Leader points are tested by axis: 6 off in both x and y still hits,
        // though that is about 8.5 pixels away, and 7 off in one axis misses.
        std::size_t grabbed;
    } cases[] = {
        {"21 pixels from the centre", CPoint(121, 100), true, {b, l}, BalloonTool::kNoPoint},
        {"dx 12, dy 17 (433)", CPoint(112, 117), true, {b, l}, BalloonTool::kNoPoint},
        {"22 pixels from the centre", CPoint(78, 100), false, {}, BalloonTool::kNoPoint},
        {"first leader point 6 off", CPoint(306, 294), true, {l}, 0},
        {"first leader point 7 off in x", CPoint(307, 300), false, {}, BalloonTool::kNoPoint},
        {"first leader point 7 off in y", CPoint(300, 293), false, {}, BalloonTool::kNoPoint},
        {"last point: its balloons too", CPoint(195, 205), true, {l, b}, 1},
        {"a leader no balloon lists", CPoint(450, 450), true, {other}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value no case expects, so a miss has to reset the index and cannot pass by leaving it
        // alone.
        tool.m_grabbedPointIndex = 77;
        EXPECT_EQ(tool.HitTestRecords(c.at), c.hit);
        // Compares the pointers, so the same record objects are required and not equal copies, in
        // the same order.
        EXPECT_EQ(tool.m_selectedRecords, c.selected);
        EXPECT_EQ(tool.m_grabbedPointIndex, c.grabbed);
    }
    // A leader point inside the circle of a balloon earlier in the list: the balloon is hit.
    tool.m_records = {Balloon(L"balloon_1", L"1", 300, 300), l};
    // Both records lie under this click; the order of the list decides and the search ends at the
    // first hit.
    EXPECT_TRUE(tool.HitTestRecords(CPoint(300, 300)));
    ASSERT_EQ(tool.m_selectedRecords.size(), 1u);
    // The leader is not selected with it, because this balloon lists none.
    EXPECT_EQ(tool.m_selectedRecords.front(), tool.m_records.front());
    EXPECT_EQ(tool.m_grabbedPointIndex, BalloonTool::kNoPoint);
    // The radius decides the reach: 40 + 3.
    tool.m_radius = 40.0;
    tool.m_records = {b};
    // The centre is at x = 100, so 143 is exactly 43 away and still counts; 144 does not.
    EXPECT_TRUE(tool.HitTestRecords(CPoint(143, 100)));
    EXPECT_FALSE(tool.HitTestRecords(CPoint(144, 100)));
}

// Each drag starts with the hit test at its start point, as a press does, and ends at the release point.
TEST(BalloonRecords, DragsAndReattachment)
{
    // One drag from press to release, with the records it starts from and a check of where they
    // end up.
    struct Drag {
        const char* what;
        std::vector<std::shared_ptr<C3DPlaceData>> records;
        CPoint from, to;
        // What to look at after the drag.
        std::function<void(const BalloonTool&)> check;
    };
    // Functions rather than shared objects: a drag changes its records, so each case needs fresh
    // ones.
    auto b1 = [] { return Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1"}); };
    auto l1 = [] { return Leader(L"leader_1", {{300, 100}, {118, 100}}); };
    // The cast is unchecked, so the index must be that of a balloon in the case's records.
    const auto balloonAt = [](const BalloonTool& t, std::size_t i) {
        return static_cast<C3DPlaceData_Balloon*>(t.m_records[i].get());
    };
    // The same for leaders: the index must name a leader record.
    const auto leaderAt = [](const BalloonTool& t, std::size_t i) {
        return static_cast<C3DPlaceData_Leader*>(t.m_records[i].get());
    };
    const Drag drags[] = {
        {"balloon: centre by the drag, leader end on the circle toward the anchor",
         {b1(), l1()},
         CPoint(105, 100),
         CPoint(105, 160),
         [&](const BalloonTool& t) {
             // The balloon moves by the length of the drag, not to the pointer. Pressed 5 pixels
             // right of the centre and moved by (0, 60), it goes from (100, 100) to (100, 160).
             EXPECT_EQ(balloonAt(t, 0)->m_x, 100);
             EXPECT_EQ(balloonAt(t, 0)->m_y, 160);
             const auto& p = leaderAt(t, 1)->m_points;
             // The free end of the leader stays in place when the balloon is dragged.
             EXPECT_EQ(p[0], std::make_pair(300, 100));
             // B + unit(A - B) * 18, cut toward zero.
             const double len = std::hypot(200.0, -60.0);
             // The anchor is (300, 100) and the centre (100, 160), so the direction is (200, -60)
             // with a length of about 208.8. Scaled to 18 it is about (17.2, -5.2), and the end
             // becomes (117, 154) after the cut.
             EXPECT_EQ(p[1], std::make_pair(static_cast<int>(100 + 200.0 / len * 18),
                                            static_cast<int>(160 - 60.0 / len * 18)));
             // Cutting shifts each coordinate by less than one pixel, so the distance can be off
             // by less than 1.42; hence the tolerance of 1.5.
             EXPECT_NEAR(Distance(p[1], 100, 160), 18.0, 1.5);
         }},
        {"first point of a two-point leader: it moves, the end follows onto every listing balloon",
         {b1(), l1(), Balloon(L"balloon_2", L"2", 500, 500, {L"leader_1"})},
         CPoint(302, 101),
         CPoint(302, 301),
         [&](const BalloonTool& t) {
             const auto& p = leaderAt(t, 1)->m_points;
             // The drag of (0, 200) takes the point from (300, 100) to (300, 300), keeping the
             // small offset between press and point.
             EXPECT_EQ(p[0], std::make_pair(300, 300));
             // Re-attached to both, by record address; the last one wins.
             const bool on1 = std::abs(Distance(p[1], 100, 100) - 18.0) < 1.5;
             const bool on2 = std::abs(Distance(p[1], 500, 500) - 18.0) < 1.5;
             // Which balloon comes last depends on where the records lie in memory, so either
             // circle is accepted.
             EXPECT_TRUE(on1 || on2);
             // Moving the free end must not take the balloon along.
             EXPECT_EQ(balloonAt(t, 0)->m_y, 100);
         }},
        {"second point of a four-point leader: no re-attachment",
         {b1(), Leader(L"leader_1", {{300, 100}, {250, 20}, {200, 50}, {118, 100}})},
         CPoint(250, 20),
         CPoint(260, 10),
         [&](const BalloonTool& t) {
             const auto& p = leaderAt(t, 1)->m_points;
             // The drag is (10, -10), from (250, 20) to (260, 10).
             EXPECT_EQ(p[1], std::make_pair(260, 10));
             // The end follows its neighbour alone. Here that is index 2, and index 1 was moved,
             // so the last point stays at (118, 100).
             EXPECT_EQ(p[3], std::make_pair(118, 100));
         }},
        {"second-to-last of a three-point leader: the end re-attaches",
         {b1(), Leader(L"leader_1", {{300, 100}, {200, 50}, {118, 100}})},
         CPoint(200, 50),
         CPoint(100, 0),
         [&](const BalloonTool& t) {
             const auto& p = leaderAt(t, 1)->m_points;
             // The drag is (-100, -50), from (200, 50) to (100, 0). This point is next to the end
             // and sets the direction in which the end leaves the circle.
             EXPECT_EQ(p[1], std::make_pair(100, 0));
             // Seen from the centre (100, 100), the neighbour (100, 0) lies straight up, so the
             // end sits 18 above the centre at y = 82.
             EXPECT_EQ(p[2], std::make_pair(100, 82));
         }},
        // Listed before its balloon, the leader's end is grabbed (else the balloon around it is hit first): the
        // end and its balloon move, and the end comes back onto the moved circle.
        {"last point of a leader listed first",
         {l1(), b1()},
         CPoint(118, 100),
         CPoint(150, 150),
         [&](const BalloonTool& t) {
             // The drag of (32, 50) is applied to the balloon as well, from (100, 100) to (132,
             // 150), although the leader's end was grabbed.
             EXPECT_EQ(balloonAt(t, 1)->m_x, 132);
             EXPECT_EQ(balloonAt(t, 1)->m_y, 150);
             const auto& p = leaderAt(t, 0)->m_points;
             EXPECT_EQ(p[0], std::make_pair(300, 100));
             const double len = std::hypot(168.0, -50.0);
             // The direction from (132, 150) to (300, 100) is (168, -50) with a length of about
             // 175.3. Scaled to 18 that is about (17.3, -5.1), so the end is cut to (149, 144).
             EXPECT_EQ(p[1], std::make_pair(static_cast<int>(132 + 168.0 / len * 18),
                                            static_cast<int>(150 - 50.0 / len * 18)));
         }},
        {"balloon onto its leader's anchor: the end stays, finite",
         {b1(), l1()},
         CPoint(100, 100),
         CPoint(300, 100),
         [&](const BalloonTool& t) {
             // The drag of (200, 0) puts the centre exactly on the anchor (300, 100), so there is
             // no direction from one to the other.
             EXPECT_EQ(balloonAt(t, 0)->m_x, 300);
             const auto& p = leaderAt(t, 1)->m_points;
             EXPECT_EQ(p[0], std::make_pair(300, 100));
             // Moved with the balloon by the drag and kept there: no division by zero.
             EXPECT_EQ(p[1], std::make_pair(318, 100));
         }},
        {"a one-point leader is never moved",
         {Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1"}), Leader(L"leader_1", {{300, 300}})},
         CPoint(300, 300),
         CPoint(350, 320),
         [&](const BalloonTool& t) {
             // The press does hit this point, as the hit test in the loop below has to succeed,
             // yet the drag of (50, 20) leaves it where it was.
             EXPECT_EQ(leaderAt(t, 1)->m_points, (std::vector<std::pair<int, int>>{{300, 300}}));
         }},
        {"a balloon with a one-point and an empty leader",
         {Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1", L"leader_2"}), Leader(L"leader_1", {{104, 100}}),
          Leader(L"leader_2", {})},
         CPoint(100, 100),
         CPoint(130, 100),
         [&](const BalloonTool& t) {
             EXPECT_EQ(balloonAt(t, 0)->m_x, 130);
             // The balloon moves by 30, but this leader has no second point to give a direction,
             // so its point stays.
             EXPECT_EQ(leaderAt(t, 1)->m_points, (std::vector<std::pair<int, int>>{{104, 100}}));
             // An empty leader must come through the drag without an access to a point it does not
             // have.
             EXPECT_TRUE(leaderAt(t, 2)->m_points.empty());
         }},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        BalloonTool tool;
        tool.m_records = d.records;
        // Fills the selection and the grabbed index that the move works with, so it has to come
        // first. If the press hits nothing, the remaining checks would be meaningless.
        ASSERT_TRUE(tool.HitTestRecords(d.from));
        // The move is measured from here to the release point; without it the distance would start
        // at another place.
        tool.m_dragStartPoint = d.from;
        tool.MoveSelectedRecords(d.to);
        // The move ends the drag: the selection is cleared, so another move needs a new hit test.
        EXPECT_TRUE(tool.m_selectedRecords.empty());
        d.check(tool);
    }
}

TEST(BalloonRecords, CtrlClickDeletes)
{
    // Index 0 is balloon_1 with the leaders at 1 and 2; index 3 is balloon_2 with the leader at 4.
    // The second group shows that unrelated records stay.
    const auto make = [] {
        return std::vector<std::shared_ptr<C3DPlaceData>>{
            Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1", L"leader_2"}),
            Leader(L"leader_1", {{300, 100}, {118, 100}}), Leader(L"leader_2", {{100, 300}, {100, 150}}),
            Balloon(L"balloon_2", L"2", 500, 500, {L"leader_3"}), Leader(L"leader_3", {{400, 400}, {487, 487}})};
    };
    const struct Case {
        const char* what;
        CPoint at;
        // A click on the end of leader_2 at (100, 150) removes indices 2 and 0 but keeps 1: the
        // balloon goes, while its other leader stays. The click at (300, 100) hits the free end of
        // leader_1, so only index 1 goes.
        std::vector<std::size_t> left;  // indices into the original list
    } cases[] = {
        {"a balloon: it and its leaders", CPoint(100, 100), {3, 4}},
        {"the last point of a leader: it and every balloon listing it", CPoint(100, 150), {1, 3, 4}},
        {"another leader point: the leader alone", CPoint(300, 100), {0, 2, 3, 4}},
        {"nothing there", CPoint(700, 700), {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BalloonTool tool;
        // Kept beside the tool's list, which shares the same records, so the survivors can be
        // compared by pointer.
        const auto original = make();
        tool.m_records = original;
        // Returns true even for the click on empty space, so the tool keeps the press to itself.
        EXPECT_TRUE(tool.OnLButtonDown(MK_LBUTTON | MK_CONTROL, c.at));
        std::vector<std::shared_ptr<C3DPlaceData>> expected;
        for (std::size_t i : c.left) expected.push_back(original[i]);
        EXPECT_EQ(tool.m_records, expected);
        EXPECT_TRUE(tool.m_selectedRecords.empty());
        // A deletion starts neither a drag nor a new balloon.
        EXPECT_FALSE(tool.m_bEditing || tool.m_bCreating);
    }
    // A balloon listed in the record list twice goes once per hit: the first entry.
    BalloonTool tool;
    auto b = Balloon(L"balloon_1", L"1", 100, 100);
    // The same record twice: one click takes out one entry, not all that are equal.
    tool.m_records = {b, b};
    tool.OnLButtonDown(MK_CONTROL, CPoint(100, 100));
    EXPECT_EQ(tool.m_records.size(), 1u);
}

// No view is attached here, so each handler has to cope without one while still reporting the
// input as taken.
TEST(BalloonRecords, ViewlessToolTakesButtonsWheelAndKeys)
{
    BalloonTool tool;
    EXPECT_TRUE(tool.OnMouseWheel(0, 120, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnRButtonDown(MK_RBUTTON, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnRButtonUp(0, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnRButtonDblClk(0, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnMButtonDown(MK_MBUTTON, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnMButtonUp(0, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnMButtonDblClk(0, CPoint(1, 1)));
    EXPECT_TRUE(tool.OnKeyDown(VK_LEFT, 1, 0));
    EXPECT_TRUE(tool.OnKeyUp(VK_LEFT, 1, 0));
    // A mouse move with no button held and nothing selected is taken as well.
    EXPECT_TRUE(tool.OnMouseMove(0, CPoint(1, 1)));
    // A double click on the first point of a two-point leader finds no balloon.
    tool.m_records = {Balloon(L"balloon_1", L"1", 100, 100, {L"leader_1"}),
                      Leader(L"leader_1", {{300, 100}, {118, 100}})};
    // False for the leader's free end as for the empty place below; neither leads to a balloon
    // that could be edited.
    EXPECT_FALSE(tool.OnLButtonDblClk(0, CPoint(300, 100)));
    EXPECT_FALSE(tool.OnLButtonDblClk(0, CPoint(600, 600)));
}

namespace {

// Root → Gearbox (assy1) → Input shaft (assy2) → Pinion (parts3), with a plain instance and an id-less BOMInstance
// on the way.
struct Chain {
    // Comes first among the members because the constructor creates the instances through it; as
    // members are destroyed in reverse order, it is released last.
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    CTarvikDoc doc;
    boost::intrusive_ptr<Ky::KymInstance> gearbox, plain, shaft, loose, pinion;

    template <class T>
    boost::intrusive_ptr<Ky::KymInstance> Add(const wchar_t* name, const boost::intrusive_ptr<Ky::KymInstance>& parent)
    {
        boost::intrusive_ptr<Ky::KymInstance> instance = model->Create<T>();
        instance->SetName(name);
        // Gives the new instance an assembly of its own, so the next call can use it as a parent.
        // The parent passed in must have one already.
        instance->SetChildAssembly(model->Create<Ky::KymAssembly>());
        parent->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
    Chain()
    {
        gearbox = Add<BOMInstance>(L"Gearbox", model->GetRootInstance());
        plain = Add<Ky::KymInstance>(L"Plain", gearbox);
        shaft = Add<BOMInstance>(L"Input shaft", plain);
        loose = Add<BOMInstance>(L"Loose", shaft);
        pinion = Add<BOMInstance>(L"Pinion", loose);
        // "Plain" and "Loose" are left out on purpose. "Loose" gets an instance id below, while
        // "Plain" appears in neither map.
        doc.SetInstancesByPartsEntry({{L"assy1", {gearbox}}, {L"assy2", {shaft}}, {L"parts3", {pinion}}});
        doc.SetInstancesById(
            {{L"instance1", gearbox}, {L"instance3", shaft}, {L"instance5", pinion}, {L"instance9", loose}});
    }
};

}  // namespace

TEST(BalloonTargets, CandidatesFromThePartUpAndTheirLines)
{
    Chain c;
    Ky::KyvSelectionInfo picked;
    // The path runs from the outermost instance to the picked part.
    picked.SetInstancePath({c.gearbox, c.plain, c.shaft, c.loose, c.pinion});
    std::vector<PartsAssyCandidate> out;
    // Walks the path from its end, so the part itself becomes the first candidate and the
    // outermost assembly the last.
    CollectBalloonTargets(c.doc, picked, out);
    // The plain instance is no BOMInstance; "Loose" has an instance id but no parts-list id.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_instance, c.pinion);
    EXPECT_EQ(out[0].m_instanceName, L"Pinion");
    EXPECT_EQ(out[0].m_partsId, L"parts3");
    EXPECT_EQ(out[0].m_instanceId, L"instance5");
    // The parent path is everything before the instance in the picked path, including "Plain" and
    // "Loose", which are no candidates themselves.
    EXPECT_EQ(out[0].m_parentPath,
              (std::vector<boost::intrusive_ptr<Ky::KymInstance>>{c.gearbox, c.plain, c.shaft, c.loose}));
    // "Loose" between the pinion and the shaft is passed over, and the walk goes on to the parents
    // above it.
    EXPECT_EQ(out[1].m_instance, c.shaft);
    EXPECT_EQ(out[1].m_parentPath, (std::vector<boost::intrusive_ptr<Ky::KymInstance>>{c.gearbox, c.plain}));
    EXPECT_EQ(out[2].m_instance, c.gearbox);
    // The gearbox is the first in the path, so nothing precedes it.
    EXPECT_TRUE(out[2].m_parentPath.empty());

    // Shown outermost first: the indentation grows by four spaces a line.
    EXPECT_EQ(SelectPartsAssyDialog::LineText(out[2], 0), L"Gearbox(assy1 - instance1)");
    // The candidates are innermost first and the lines outermost first, so the level runs against
    // the index: with three candidates, out[2] has level 0 and out[0] level 2.
    EXPECT_EQ(SelectPartsAssyDialog::LineText(out[1], 1), L"    \u2514 Input shaft(assy2 - instance3)");
    EXPECT_EQ(SelectPartsAssyDialog::LineText(out[0], 2), L"        \u2514 Pinion(parts3 - instance5)");

    // Two instances with equal name and ids give one line; an empty path none.
    c.doc.ResetLookups();
    // Both instances get the same parts-list id. The reset above took the ids of the gearbox and
    // the shaft, so these two no longer count as candidates.
    c.doc.SetInstancesByPartsEntry({{L"parts3", {c.pinion, c.loose}}});
    c.doc.SetInstancesById({{L"instance5", c.pinion}});
    c.doc.SetInstancesById({{L"instance5", c.loose}});
    // With the name changed too, both would give exactly the same line in the dialog.
    c.loose->SetName(L"Pinion");
    out.clear();
    CollectBalloonTargets(c.doc, picked, out);
    ASSERT_EQ(out.size(), 1u);
    // Of two equal candidates the one met first stays, which is the picked part and not its
    // parent.
    EXPECT_EQ(out[0].m_instance, c.pinion);
    // Cleared by hand so that the empty result below can only come from the empty path.
    out.clear();
    CollectBalloonTargets(c.doc, Ky::KyvSelectionInfo(), out);
    EXPECT_TRUE(out.empty());
}
