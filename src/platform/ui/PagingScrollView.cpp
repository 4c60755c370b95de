/*
 * Scrolls a row of pages by one offset, which ApplyOffset writes negated to the content's x.
 * Dragging changes the offset directly; releasing or calling GoToPage picks a target page, and
 * Update glides to it unless the move is immediate. dragging_ and snapping_ tell which of these
 * drives the offset, while moving_ pairs each start notification with one end notification.
 */
#include "platform/ui/PagingScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

void PagingScrollView::Start() { ApplyOffset(); }

int PagingScrollView::PageCount() const {
    RectTransform* c = content.Get();
    if (!c) return 0;
    int n = 0;
    for (Transform* child : c->GetTransform()->Children())
        if (child->GetGameObject()->ActiveSelf() && child->GetGameObject()->GetComponent<RectTransform>()) ++n;
    return n;
}

float PagingScrollView::PageStep() const {
    float w = pageWidth;
    if (w <= 0) {
        RectTransform* v = viewport.Get() ? viewport.Get() : GetComponent<RectTransform>();
        w = v ? v->Size().x : 0;
    }
    // A negative spacing can overlap pages but not turn the step negative.
    return std::max(0.0f, w + pageSpacing);
}

int PagingScrollView::Clamp(int page) const {
    // With no pages the result is still page 0.
    int last = std::max(0, PageCount() - 1);
    return std::min(std::max(page, 0), last);
}

int PagingScrollView::ClosestPage() const {
    float step = PageStep();
    if (step <= 0) return Clamp(0);
    // With a step of 320, an offset of 500 is 1.56 pages and rounds to page 2.
    return Clamp(static_cast<int>(std::lround(offset_ / step)));
}

float PagingScrollView::UnitsPerPixel() const {
    Canvas* canvas = Canvas::Of(this);
    float s = canvas ? canvas->ScaleFactor() : 1;
    return s > 0 ? 1 / s : 1;
}

void PagingScrollView::ApplyOffset() {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 p = c->AnchoredPosition();
    if (p.x != -offset_) c->SetAnchoredPosition({-offset_, p.y});
}

void PagingScrollView::BeginMove() {
    // A drag that catches a running glide continues the same move, so no second start is raised.
    if (moving_) return;
    moving_ = true;
    OnPageChangeStarted.Invoke();
}

void PagingScrollView::SetTarget(int page) {
    targetPage_ = page;
    if (page != currentPage_) {
        // Stored before the event, so listeners already read the new page from CurrentPage(),
        // although the view may still be gliding.
        currentPage_ = page;
        OnPageChanged.Invoke(page);
    }
}

void PagingScrollView::GoToPage(int page, bool immediately) {
    page = Clamp(page);
    float target = float(page) * PageStep();
    // Exact comparison works because finished moves assign this same product. If the page width
    // has changed since, the view is not at rest and realigns.
    bool atRest = !dragging_ && !snapping_ && offset_ == target && page == currentPage_;
    if (atRest) return;
    // Takes over from a finger still down: later drag and end-drag events are ignored until a new
    // drag begins.
    dragging_ = false;
    BeginMove();
    SetTarget(page);
    if (immediately) {
        snapping_ = false;
        offset_ = target;
        velocity_ = 0;
        ApplyOffset();
        moving_ = false;
        OnPageChangeEnded.Invoke(page);
        return;
    }
    snapping_ = true;
}

void PagingScrollView::SnapToClosestPage() { GoToPage(ClosestPage(), false); }

void PagingScrollView::OnBeginDrag(PointerEventData&) {
    if (!IsActiveAndEnabled()) return;
    snapping_ = false;
    dragging_ = true;
    velocity_ = 0;
    rawOffset_ = offset_;
    BeginMove();
}

void PagingScrollView::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    // Moving the finger left raises the offset: -40 pixels at scale factor 2 adds 20 units.
    float delta = -e.delta.x * UnitsPerPixel();
    rawOffset_ += delta;
    // The unreduced offset is kept apart so that dragging back retraces the same path. With a
    // maximum of 640 and elasticity 0.5, a raw 700 shows as 670.
    float maxOffset = float(std::max(0, PageCount() - 1)) * PageStep();
    // Past either end the pages follow the finger only partly.
    if (rawOffset_ < 0)
        offset_ = rawOffset_ * elasticity;
    else if (rawOffset_ > maxOffset)
        offset_ = maxOffset + (rawOffset_ - maxOffset) * elasticity;
    else
        offset_ = rawOffset_;
    float dt = Time::UnscaledDeltaTime();
    if (dt > 0) {
        float v = delta / dt;
        // Several moves can land in one frame; smooth toward the newest speed.
        velocity_ = velocity_ == 0 ? v : velocity_ + (v - velocity_) * 0.5f;
    }
    ApplyOffset();
}

void PagingScrollView::OnEndDrag(PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    float step = PageStep();
    int target = ClosestPage();
    if (inertia && step > 0 && std::fabs(velocity_) >= swipeVelocity) {
        float pos = offset_ / step;
        // Picks the neighbour in the swipe's direction, not the nearest page: from position 1.2 a
        // forward swipe goes to 2 and a backward one to 1. Clamp stops it at the ends.
        target = Clamp(velocity_ > 0 ? static_cast<int>(std::floor(pos)) + 1 : static_cast<int>(std::ceil(pos)) - 1);
    }
    SetTarget(target);
    snapping_ = true;
}

void PagingScrollView::Update() {
    if (!snapping_) return;
    // Recomputed each frame, so a glide follows a change in page width.
    float target = float(targetPage_) * PageStep();
    float dt = Time::UnscaledDeltaTime();
    // Exponential easing covers about 95% of the distance in snapTime at any frame rate; a
    // snapTime of 0 jumps at once.
    float k = snapTime > 0 ? 1 - std::exp(-dt * 3.0f / snapTime) : 1;
    offset_ += (target - offset_) * k;
    // Easing alone only approaches the target; this lands on it exactly so the equality test below
    // can end the glide.
    if (std::fabs(target - offset_) < 0.5f) offset_ = target;
    ApplyOffset();
    if (offset_ == target) {
        snapping_ = false;
        velocity_ = 0;
        // State is cleared before the event so a listener can call GoToPage and start a new move.
        moving_ = false;
        OnPageChangeEnded.Invoke(targetPage_);
    }
}

void PagingScrollView::OnDisable() {
    // Switched off mid-glide: rest on the target at once so the next show starts clean.
    if (snapping_ || dragging_) {
        // An unfinished drag has not chosen a target yet, so take the closest page before the
        // offset is reset from it.
        if (dragging_) SetTarget(ClosestPage());
        dragging_ = false;
        snapping_ = false;
        offset_ = float(targetPage_) * PageStep();
        ApplyOffset();
        if (moving_) {
            moving_ = false;
            OnPageChangeEnded.Invoke(targetPage_);
        }
    }
}
