#pragma once

#include "audio/Nonblocking.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// A fixed-capacity queue between exactly one producer thread and one consumer thread, without
// locks. Items are plain data, copied in and out whole: a consumer sees an item only after all
// of it was written. The capacity is rounded up to a power of two.
template <typename T>
class SpscQueue final {
    static_assert(std::is_trivially_copyable_v<T>, "items cross threads as plain data");

public:
    explicit SpscQueue(std::size_t capacity)
    {
        std::size_t size = 2;
        while (size < capacity)
            size *= 2;
        m_items = std::make_unique<T[]>(size);
        m_mask = size - 1;
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    std::size_t capacity() const { return m_mask + 1; }

    // Producer only. False when the queue is full; nothing is written then.
    VELLISCA_NONBLOCKING bool push(const T& item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_cachedHead > m_mask) {
            m_cachedHead = m_head.load(std::memory_order_acquire);
            if (tail - m_cachedHead > m_mask)
                return false;
        }
        m_items[tail & m_mask] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. False when the queue is empty.
    VELLISCA_NONBLOCKING bool pop(T* item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_cachedTail) {
            m_cachedTail = m_tail.load(std::memory_order_acquire);
            if (head == m_cachedTail)
                return false;
        }
        *item = m_items[head & m_mask];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Either side; a snapshot that may be stale by the time it is read.
    std::size_t sizeApprox() const
    {
        return m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire);
    }

private:
    static constexpr std::size_t kLine = 64;

    std::unique_ptr<T[]> m_items;
    std::size_t m_mask = 0;
    // Each index lives on its own cache line with the other side's cached copy of it, so that
    // the two threads do not share lines they write.
    alignas(kLine) std::atomic<std::size_t> m_head{0};  // written by the consumer
    std::size_t m_cachedTail = 0;                       // consumer's copy of m_tail
    alignas(kLine) std::atomic<std::size_t> m_tail{0};  // written by the producer
    std::size_t m_cachedHead = 0;                       // producer's copy of m_head
};
