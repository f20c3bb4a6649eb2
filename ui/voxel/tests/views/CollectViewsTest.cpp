/*
 * Checks that KyUI::CollectViews appends the views of the MDI children to the caller's vector in
 * window order, and returns false with nothing added when the main window is no MDI frame. Three
 * child windows are opened, two on one document. The expected order is read from the window chain
 * under the MDI client, so it holds whichever child is in front.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ViewFixture.h"
#include "kyui/CollectViews.h"

namespace {

using KyInteractionTest::ViewFixture;

TEST(CollectViews, ViewsOfTheMdiChildrenInWindowOrder)
{
    auto fixture = std::make_unique<ViewFixture>(ViewFixture::KY_FRAMES);
    ASSERT_NE(fixture->view, nullptr);
    CDocument* document = nullptr;
    Ky::KyvView* second = fixture->Open(&document);
    ASSERT_NE(second, nullptr);
    // A second window onto the same document.
    CFrameWnd* third = fixture->docTemplate->CreateNewFrame(document, nullptr);
    ASSERT_NE(third, nullptr);
    fixture->docTemplate->InitialUpdateFrame(third, document);
    KyInteractionTest::Pump(50);

    std::vector<Ky::KyvView*> expected;
    CWnd* client = CWnd::FromHandle(fixture->frame->m_hWndMDIClient);
    for (CWnd* child = client->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        expected.push_back(static_cast<Ky::KyvView*>(child->GetWindow(GW_CHILD)));
    ASSERT_EQ(expected.size(), 3u);

    Ky::KyvView* earlier = fixture->view;
    std::vector<Ky::KyvView*> views = {earlier};
    EXPECT_TRUE(KyUI::CollectViews(views));
    ASSERT_EQ(views.size(), 4u);  // appended, not replaced
    EXPECT_EQ(views[0], earlier);
    EXPECT_EQ(std::vector<Ky::KyvView*>(views.begin() + 1, views.end()), expected);

    // Under a main window that is not an MDI frame there are none.
    CWinApp& app = KyInteractionTest::TheApp();
    CWnd* main = app.m_pMainWnd;
    // The checks up to the restore are EXPECTs, which do not leave the test, so the old main
    // window is back before the fixture is destroyed.
    app.m_pMainWnd = fixture->view;
    std::vector<Ky::KyvView*> none;
    EXPECT_FALSE(KyUI::CollectViews(none));
    EXPECT_TRUE(none.empty());
    app.m_pMainWnd = main;
}

}  // namespace
