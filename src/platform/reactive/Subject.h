#pragma once
// A hot stream of values: OnNext delivers a value to every current subscriber, in subscription
// order. Subscribing or disposing from inside a delivery is safe (the delivery walks the list
// as it was when it began; a subscriber disposed during it is skipped). Delivering allocates
// nothing. Subscriptions outlive nothing: when the subject is destroyed or completed its
// subscriptions become inert.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/ListenerList.h"
#include "platform/reactive/Disposable.h"

namespace reactive_detail {

// The subscriber list, shared with the subscription handles so that a handle may outlive it.
template <class T>
class ObserverList {
public:
    using Handler = std::function<void(const T&)>;

    uint64_t Add(Handler handler) { return list_.Add(std::move(handler)); }
    void Remove(uint64_t id) { list_.RemoveId(id); }
    void Clear() { list_.Clear(); }
    void Deliver(const T& value) { list_.Invoke(value); }
    int Count() const { return list_.Count(); }

private:
    ListenerList<Handler> list_;
};

template <class T>
class Subscription final : public IDisposable {
public:
    Subscription(std::weak_ptr<ObserverList<T>> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    void Dispose() override {
        if (auto list = list_.lock()) list->Remove(id_);
        list_.reset();
    }

private:
    std::weak_ptr<ObserverList<T>> list_;
    uint64_t id_;
};

}  // namespace reactive_detail

template <class T>
class Subject {
public:
    using Handler = std::function<void(const T&)>;

    Subject() : list_(std::make_shared<reactive_detail::ObserverList<T>>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    virtual ~Subject() = default;

    // Every later value, until the handle is disposed. After completion this does nothing.
    DisposablePtr Subscribe(Handler onNext) {
        if (completed_ || !onNext) return MakeDisposable([] {});
        uint64_t id = list_->Add(std::move(onNext));
        return std::make_shared<reactive_detail::Subscription<T>>(list_, id);
    }
    void OnNext(const T& value) {
        if (completed_) return;
        auto keep = list_;  // a subscriber may destroy this subject during the delivery
        keep->Deliver(value);
    }
    // Ends the stream: drops every subscriber; later OnNext and Subscribe do nothing.
    void OnCompleted() {
        completed_ = true;
        list_->Clear();
    }
    bool IsCompleted() const { return completed_; }
    bool HasObservers() const { return list_->Count() > 0; }
    int ObserverCount() const { return list_->Count(); }

private:
    std::shared_ptr<reactive_detail::ObserverList<T>> list_;
    bool completed_ = false;
};

// A payload for streams that carry no value.
struct Unit {
    bool operator==(const Unit&) const { return true; }
};
