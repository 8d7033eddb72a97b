#pragma once
// A fixed-capacity ring of pointers without a lock, for exactly one producer
// thread (Push) and one consumer thread (Pop). Several producers must
// serialise their pushes themselves. A ring of n slots holds n - 1 entries.
// The pointed-to objects belong to the producer until popped, then to the
// consumer; a producer whose push fails still owns its object.
#include <atomic>
#include <memory>

template <typename T>
class FixedRing {
public:
    explicit FixedRing(int capacity)
        : capacity_(capacity > 0 ? capacity : 0),
          items_(capacity_ > 0 ? std::make_unique<std::atomic<T*>[]>(static_cast<size_t>(capacity_)) : nullptr)
    {
    }
    FixedRing(const FixedRing&) = delete;
    FixedRing& operator=(const FixedRing&) = delete;

    // Producer only. False for a null item, a ring without slots or a full ring.
    bool Push(T* item)
    {
        if (item == nullptr || capacity_ <= 0)
            return false;
        const int w = write_.load(std::memory_order_relaxed);
        const int next = (w + 1 == capacity_) ? 0 : w + 1;
        if (next == read_.load(std::memory_order_acquire))
            return false;
        items_[w].store(item, std::memory_order_relaxed);
        write_.store(next, std::memory_order_release); // publishes the entry
        return true;
    }

    // Consumer only. The oldest entry, or nullptr when empty.
    T* Pop()
    {
        if (capacity_ <= 0)
            return nullptr;
        const int r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return nullptr;
        T* item = items_[r].load(std::memory_order_relaxed);
        items_[r].store(nullptr, std::memory_order_relaxed);
        read_.store((r + 1 == capacity_) ? 0 : r + 1, std::memory_order_release);
        return item;
    }

    // Releases the slots (not the objects still in them: the owner deletes
    // those first). Only while neither thread uses the ring; every later push
    // fails and every pop finds it empty.
    void Free()
    {
        capacity_ = 0;
        items_.reset();
    }

    bool Empty() const { return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire); }
    int Capacity() const { return capacity_; }
    int ReadIndex() const { return read_.load(std::memory_order_acquire); }
    int WriteIndex() const { return write_.load(std::memory_order_acquire); }

private:
    int capacity_;
    std::unique_ptr<std::atomic<T*>[]> items_;
    std::atomic<int> read_{0};
    std::atomic<int> write_{0};
};
