#pragma once
// Disposable handles: what a subscription, a timer or a scheduled action returns so that its
// owner can end it. Dropping a handle does NOT end anything (the subscription lives on until
// Dispose or until its source goes away); keep the handle, or a CompositeDisposable, to end it.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Ends whatever the handle stands for. Disposing twice does nothing.
    virtual void Dispose() = 0;
};

using DisposablePtr = std::shared_ptr<IDisposable>;

// A disposable that runs an action once, on the first Dispose.
class ActionDisposable final : public IDisposable {
public:
    explicit ActionDisposable(std::function<void()> action) : action_(std::move(action)) {}
    void Dispose() override {
        if (!action_) return;
        std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }
    bool IsDisposed() const { return !action_; }

private:
    std::function<void()> action_;
};

inline DisposablePtr MakeDisposable(std::function<void()> action) {
    return std::make_shared<ActionDisposable>(std::move(action));
}

// Disposes a null handle safely and clears it.
inline void DisposeAndReset(DisposablePtr& handle) {
    if (!handle) return;
    DisposablePtr h = std::move(handle);
    handle.reset();
    h->Dispose();
}

// A group of disposables ended together. Adding to a disposed group disposes the newcomer at
// once, so nothing outlives a group that has been ended.
class CompositeDisposable final : public IDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() override = default;  // dropping the group ends nothing

    void Add(DisposablePtr item) {
        if (!item) return;
        if (disposed_) {
            item->Dispose();
            return;
        }
        items_.push_back(std::move(item));
    }
    CompositeDisposable& operator+=(DisposablePtr item) {
        Add(std::move(item));
        return *this;
    }
    // Disposes and removes one member; false when it is not in the group.
    bool Remove(const DisposablePtr& item) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) {
                DisposablePtr h = std::move(items_[i]);
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                h->Dispose();
                return true;
            }
        return false;
    }
    // Disposes every member; the group stays usable for new members.
    void Clear() {
        std::vector<DisposablePtr> items;
        items.swap(items_);
        for (auto& item : items) item->Dispose();
    }
    // Disposes every member and every later newcomer.
    void Dispose() override {
        disposed_ = true;
        Clear();
    }
    bool IsDisposed() const { return disposed_; }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<DisposablePtr> items_;
    bool disposed_ = false;
};
