#pragma once
// A pool of plain objects made with their default constructor. The pool owns its items; Pop
// hands one out (ownership moves to the caller) and Push takes it back. Items that implement
// IPoolable are told before they go in and after they come out. The pool manager steps the
// pools it keeps by type; a pool of one's own needs Step() called each frame.
#include <algorithm>
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "pool/IPool.h"
#include "pool/IPoolable.h"
#include "pool/PoolPacing.h"
#include "pool/PoolQueue.h"
#include "pool/PoolSettings.h"

namespace PoolDetail {
template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};
}  // namespace PoolDetail

template <class T>
class Pool : public IPool {
    static_assert(std::is_default_constructible_v<T>, "pooled objects need a default constructor");

public:
    explicit Pool(const PoolSettings& settings = PoolSettings())
        : identifier_(PoolLog::FullTypeName(typeid(T))), settings_(settings) {
        clock_.Start(settings_);
        if (settings_.Prewarm()) Reset();
    }
    ~Pool() override = default;

    const std::string& Identifier() const override { return identifier_; }
    void SetIdentifier(const std::string& value) override { identifier_ = value; }
    PoolSettings& Settings() override { return settings_; }
    const PoolSettings& Settings() const override { return settings_; }
    std::type_index Type() const { return std::type_index(typeid(T)); }
    int Count() const override { return objects_.Count(); }
    const PoolPacing& Pacing() const { return clock_; }

    // The longest-waiting item, a new one when the pool is empty and auto-create is on, or
    // null.
    std::unique_ptr<T> Pop() {
        std::unique_ptr<T> item;
        if (objects_.Empty()) {
            if (!settings_.AutoCreate()) return nullptr;
            Write("Auto create item");
            item = Create();
        } else {
            item = objects_.PopFront();
        }
        if (item) {
            if constexpr (std::is_base_of_v<IPoolable, T>) static_cast<IPoolable*>(item.get())->OnAfterPop();
            if (settings_.Debug()) Write("Pop ", TextOf(*item));
        }
        return item;
    }

    void Push(std::unique_ptr<T> item) {
        if (!item) return;
        if constexpr (std::is_base_of_v<IPoolable, T>) static_cast<IPoolable*>(item.get())->OnBeforePush();
        objects_.PushBack(std::move(item));
    }

    void Clear() override {
        Write("Clear");
        objects_.Clear();
    }

    void Reset() override {
        while (Count() < settings_.MinItems()) objects_.PushBack(Create());
        while (Count() > settings_.Threshold()) objects_.PopFront();
        Write("Prewarm/Reset");
    }

    void Step() override {
        int periods = clock_.Advance(settings_);
        if (periods <= 0) return;
        if (Count() > settings_.Threshold()) {
            for (int n = std::min(periods, Count() - settings_.Threshold()); n > 0; --n) {
                Write("Threshold exceeded: Deleting item");
                objects_.PopFront();  // a plain item is simply freed
            }
        } else if (Count() < settings_.MinItems()) {
            for (int n = std::min(periods, settings_.MinItems() - Count()); n > 0; --n) {
                Write("Below MinItems: Adding item");
                objects_.PushBack(Create());
            }
        }
    }

    void Reserve(int count) { objects_.Reserve(count > 0 ? static_cast<size_t>(count) : 0); }

private:
    static std::unique_ptr<T> Create() { return std::make_unique<T>(); }

    std::string TextOf(const T& item) const {
        if constexpr (PoolDetail::HasToString<T>)
            return item.ToString();
        else
            return identifier_;
    }
    void Write(std::string_view message, std::string_view item = {}) const {
        PoolLog::Write(settings_, identifier_, Count(), message, item);
    }

    PoolQueue<std::unique_ptr<T>> objects_;
    PoolPacing clock_;
    std::string identifier_;
    PoolSettings settings_;
};
