#pragma once
// An observable value holder.
//
//   ReactiveProperty<int> coins(10);
//   auto sub = coins.Subscribe([](const int& v) { ... });  // called with 10 at once
//   coins.Set(12);                    // changed: stores, then notifies with 12
//   coins.Set(12);                    // equal: nothing happens
//   coins.SetValueAndForceNotify(12); // stores and notifies even though unchanged
//   sub->Dispose();
//
// Setting runs the protected virtual store step `SetValue` (persistent values override it to
// write through to storage) BEFORE any subscriber is notified. Equality is the type's
// operator== (override `AreEqual` for another rule; types without operator== always count as
// changed). A derived class that wants `prop = value` must say `using ReactiveProperty<T>::operator=;`
// (C++ hides the base's assignment behind the derived class's own). Notifications walk the subscriber list as it was
// when they began; a subscriber that sets the value again from inside a notification starts a nested notification.
#include <concepts>
#include <functional>
#include <utility>

#include "platform/reactive/Disposable.h"
#include "platform/reactive/Subject.h"

template <class T>
class ReactiveProperty {
public:
    using Handler = std::function<void(const T&)>;

    ReactiveProperty() : value_() {}
    explicit ReactiveProperty(T initial) : value_(std::move(initial)) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;
    virtual ~ReactiveProperty() = default;

    const T& Value() const { return value_; }
    operator const T&() const { return value_; }

    // The ordinary assignment: nothing when equal to the current value, otherwise store
    // (SetValue) and notify.
    void Set(const T& value) {
        if (AreEqual(value_, value)) return;
        SetValue(value);
        Notify();
    }
    ReactiveProperty& operator=(const T& value) {
        Set(value);
        return *this;
    }
    // Stores and notifies even when the value is unchanged.
    void SetValueAndForceNotify(const T& value) {
        SetValue(value);
        Notify();
    }

    // Delivers the current value at once, then every later notification.
    DisposablePtr Subscribe(Handler onNext) {
        if (!onNext) return MakeDisposable([] {});
        Handler copy = onNext;
        DisposablePtr sub = changes_.Subscribe(std::move(onNext));
        copy(value_);
        return sub;
    }
    // Only later notifications, without the immediate delivery.
    DisposablePtr SubscribeChanges(Handler onNext) { return changes_.Subscribe(std::move(onNext)); }

    bool HasObservers() const { return changes_.HasObservers(); }
    int ObserverCount() const { return changes_.ObserverCount(); }

protected:
    // The store step. Overrides must store the value (call the base or assign through
    // StoreValue) and may add side effects such as writing storage.
    virtual void SetValue(const T& value) { value_ = value; }
    void StoreValue(const T& value) { value_ = value; }
    T& MutableValue() { return value_; }

    virtual bool AreEqual(const T& a, const T& b) const {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
            return false;
    }

private:
    void Notify() { changes_.OnNext(value_); }

    T value_;
    Subject<T> changes_;
};

using IntReactiveProperty = ReactiveProperty<int>;
using FloatReactiveProperty = ReactiveProperty<float>;
using BoolReactiveProperty = ReactiveProperty<bool>;
