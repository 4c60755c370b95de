#pragma once
// A horizontal scroll view that rests on whole pages. The pages are the active children of
// `content` (laid out left to right, e.g. by a HorizontalLayoutGroup), each `PageStep()` wide;
// `content` is anchored at the viewport's left edge, and the view moves it by setting its
// anchored x to minus the scroll offset.
//
// A drag moves the pages with the finger (rubber-banding past the ends); on release the view
// glides to a page: the next one in the swipe's direction when the release was fast enough
// (inertia), else the closest one.
//
// Notifications, for a drag and for an animated or immediate GoToPage alike:
//   OnPageChangeStarted     the view starts moving
//   OnPageChanged(page)     the page it will rest on changed (raised once the target is known)
//   OnPageChangeEnded(page) the view came to rest on that page
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiEvent.h"

class RectTransform;

class PagingScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> viewport;  // none: the view's own rectangle
    Ref<RectTransform> content;
    float pageWidth = 0;    // 0: the viewport's width
    float pageSpacing = 0;  // gap between pages (the layout's spacing)
    bool inertia = true;
    float swipeVelocity = 600;  // canvas units per second that turns a release into a page flip
    float snapTime = 0.2f;      // seconds to glide most of the way to a page
    float elasticity = 0.5f;    // how much of a drag past the ends moves the pages

    UiEvent<> OnPageChangeStarted;
    UiEvent<int> OnPageChanged;
    UiEvent<int> OnPageChangeEnded;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    int PageCount() const;
    float PageStep() const;
    int CurrentPage() const { return currentPage_; }
    // Glides to the page, clamped to the pages there are.
    void SetCurrentPage(int page) { GoToPage(page, false); }
    void GoToPage(int page, bool immediately);
    void SnapToClosestPage();
    int ClosestPage() const;
    bool IsMoving() const { return dragging_ || snapping_; }
    bool IsDragging() const { return dragging_; }
    float Offset() const { return offset_; }
    float Velocity() const { return velocity_; }

private:
    int Clamp(int page) const;
    void ApplyOffset();
    void BeginMove();
    void SetTarget(int page);
    float UnitsPerPixel() const;

    int currentPage_ = 0;
    int targetPage_ = 0;
    float offset_ = 0;
    float rawOffset_ = 0;  // the finger's offset before rubber-banding
    float velocity_ = 0;   // offset units per second
    bool dragging_ = false;
    bool snapping_ = false;
    bool moving_ = false;  // between a start and an end notification
};
