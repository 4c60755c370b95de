#pragma once
// The items of a pool in arrival order: taken from the front, added at the back. Reuses its
// storage, so a pool in steady use allocates nothing.
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class PoolQueue {
public:
    int Count() const { return static_cast<int>(items_.size() - head_); }
    bool Empty() const { return head_ == items_.size(); }

    void PushBack(T item) {
        // Reclaim the taken front before the storage would grow.
        if (head_ > 0 && items_.size() == items_.capacity()) Compact();
        items_.push_back(std::move(item));
    }
    T PopFront() {
        T item = std::move(items_[head_]);
        items_[head_] = T();
        if (++head_ == items_.size()) Clear();
        return item;
    }
    const T& operator[](int index) const { return items_[head_ + static_cast<size_t>(index)]; }
    T& operator[](int index) { return items_[head_ + static_cast<size_t>(index)]; }
    void Clear() {
        items_.clear();
        head_ = 0;
    }
    void Reserve(size_t n) { items_.reserve(n); }

private:
    void Compact() {
        size_t out = 0;
        for (size_t i = head_; i < items_.size(); ++i) items_[out++] = std::move(items_[i]);
        items_.resize(out);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
};
