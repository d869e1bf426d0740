#pragma once

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Counts the heap bytes a reader holds at its peak, through the sanitizer's
// allocation hooks: a file of N bytes may make a reader hold memory
// proportional to N (plus the bank's own size), never a multiple of it per
// slot. A time limit or an RSS limit only sees the far end of that.
// The hooks come with AddressSanitizer: the fuzz build without it counts
// nothing, and what its runs keep is counted when they are replayed.
#if defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define ORVEK_ALLOCATION_HOOKS 1
 #endif
#endif

#ifndef ORVEK_ALLOCATION_HOOKS
 #define ORVEK_ALLOCATION_HOOKS 0
#endif

namespace allocationmeter
{
    inline std::atomic<long long> live { 0 }, peak { 0 }, limit { 0 };
    inline std::atomic<bool> counting { false };
    inline const char* reader = "";

    /** Stops at the allocation that crosses the limit, so the report shows where it is made. */
    [[noreturn]] inline void overLimit (long long now)
    {
        counting = false;
        std::fprintf (stderr, "==%d== %s held %lld bytes; the file allows %lld\n", (int) ::getpid(), reader, now, limit.load());
        __sanitizer_print_stack_trace();
        std::abort();
    }

    inline void onMalloc (const volatile void*, size_t size)
    {
        if (! counting.load (std::memory_order_relaxed))
            return;

        const auto now = live.fetch_add ((long long) size, std::memory_order_relaxed) + (long long) size;
        auto seen = peak.load (std::memory_order_relaxed);

        while (now > seen && ! peak.compare_exchange_weak (seen, now, std::memory_order_relaxed)) {}

        if (now > limit.load (std::memory_order_relaxed))
            overLimit (now);
    }

    inline size_t sizeOf (const void* pointer)
    {
#if ORVEK_ALLOCATION_HOOKS
        return __sanitizer_get_allocated_size (pointer);
#else
        (void) pointer;
        return 0;
#endif
    }

    inline void onFree (const volatile void* pointer)
    {
        if (counting.load (std::memory_order_relaxed) && pointer != nullptr)
            live.fetch_sub ((long long) sizeOf (const_cast<const void*> (pointer)),
                            std::memory_order_relaxed);
    }

    inline void install()
    {
#if ORVEK_ALLOCATION_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
        (void) installed;
#endif
    }

    /** Runs open; aborts (a finding) when the heap it holds crosses allowedBytes. */
    template <class Open>
    auto checked (long long allowedBytes, const char* what, Open&& open)
    {
        install();
        reader = what;
        live = 0;
        peak = 0;
        limit = allowedBytes;
        counting = true;
        auto result = open();
        counting = false;
        return result;
    }
}
