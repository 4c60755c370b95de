// The paging scroll view: drags with inertia, snapping, clamped pages and the notifications.
#include "platform/ui/Layout.h"
#include "platform/ui/PagingScrollView.h"
#include "UiFixture.h"

namespace {
class PagingTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* viewport = Box("Pages", {360, 640}, {600, 400});
        viewport->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", viewport->GetTransform());
        RectTransform* rt = content->AddComponent<RectTransform>();
        rt->Set({0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
        auto* layout = content->AddComponent<HorizontalLayoutGroup>();
        layout->fitWidthToContent = true;
        for (int i = 0; i < 3; ++i) {
            GameObject* page = GameObject::Create("Page" + std::to_string(i), content->GetTransform());
            page->AddComponent<RectTransform>()->SetSizeDelta({600, 400});
        }
        layout->RebuildImmediate();
        view = viewport->AddComponent<PagingScrollView>();
        view->content = Ref<RectTransform>(rt);
        view->viewport = Ref<RectTransform>(viewport->GetComponent<RectTransform>());
        view->OnPageChangeStarted.AddListener([this] { events.push_back("started"); });
        view->OnPageChanged.AddListener([this](int p) { events.push_back("changed " + std::to_string(p)); });
        view->OnPageChangeEnded.AddListener([this](int p) { events.push_back("ended " + std::to_string(p)); });
        engine.Step();
    }
    // A drag of `dx` pixels over `frames` frames, then a release.
    void Drag(float dx, int frames) {
        Vector2 p(360, 640);
        Press(p);
        for (int i = 1; i <= frames; ++i) Move(p + Vector2(dx * float(i) / float(frames), 0));
        Release(p + Vector2(dx, 0));
    }
    void Settle() { engine.RunSeconds(1.5); }
    std::string Joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
    PagingScrollView* view = nullptr;
    std::vector<std::string> events;
};
}  // namespace

TEST_F(PagingTest, FastSwipeFlipsOnePageAndReportsStartChangeEnd) {
    Drag(-120, 4);  // 120 px in 4 frames: a fast flick to the left
    EXPECT_TRUE(view->IsMoving());
    Settle();
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(view->Offset(), 600);
    EXPECT_FLOAT_EQ(view->content->AnchoredPosition().x, -600);
    EXPECT_EQ(Joined(), "started, changed 1, ended 1");
}

TEST_F(PagingTest, SlowShortDragSnapsBackWithoutAChange) {
    Drag(-150, 60);  // a second for 150 px: too slow to flip, not past half a page
    Settle();
    EXPECT_EQ(view->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    EXPECT_EQ(Joined(), "started, ended 0");
    // Slow but past the middle: the closest page.
    events.clear();
    Drag(-400, 60);
    Settle();
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_EQ(Joined(), "started, changed 1, ended 1");
}

TEST_F(PagingTest, PagesAreClampedAndGoToPageCanJumpAtOnce) {
    view->SetCurrentPage(10);
    EXPECT_EQ(view->CurrentPage(), 2);
    Settle();
    EXPECT_FLOAT_EQ(view->Offset(), 1200);
    EXPECT_EQ(Joined(), "started, changed 2, ended 2");
    // A flick past the last page rubber-bands and comes back.
    events.clear();
    Drag(-200, 3);
    Settle();
    EXPECT_EQ(view->CurrentPage(), 2);
    EXPECT_EQ(Joined(), "started, ended 2");
    events.clear();
    view->GoToPage(-3, true);
    EXPECT_EQ(view->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(view->content->AnchoredPosition().x, 0);
    EXPECT_EQ(Joined(), "started, changed 0, ended 0");
    events.clear();
    view->GoToPage(0, true);  // already there: nothing happens
    view->SnapToClosestPage();
    EXPECT_TRUE(events.empty());
}

TEST_F(PagingTest, InputSwitchedOffMidDragEndsTheDragAndSnaps) {
    Vector2 p(360, 640);
    Press(p);
    Move(p + Vector2(-100, 0));
    Move(p + Vector2(-380, 0));
    EXPECT_TRUE(view->IsDragging());
    eventSystem->SetEnabled(false);  // a screen starts animating
    EXPECT_FALSE(view->IsDragging());
    Release(p + Vector2(-380, 0));  // lost: input is off
    Settle();
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_EQ(Joined(), "started, changed 1, ended 1");
}
