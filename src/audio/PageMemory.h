#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

// An allocator that takes whole pages from the system and gives them back when freed. For the
// large buffers of decoded sound: memory from the heap may stay with the process after it is
// freed (the heap's top is trimmed only past a threshold that grows with what was freed), and
// sounds come and go while a world plays.
template <typename T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count == 0)
            count = 1;
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* memory = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) noexcept { munmap(memory, (count == 0 ? 1 : count) * sizeof(T)); }

    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept
    {
        return true;
    }
};
