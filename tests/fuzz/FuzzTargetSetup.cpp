// AddressSanitizer settings of every fuzz target. The readers of bank and
// backup files allocate and free megabytes per input; with the default
// quarantine of 256 MB every allocation takes fresh pages (page faults and
// zeroing were two thirds of a zip target's time). A smaller quarantine still
// catches a use after free within the last 16 MB freed, which covers one input.
// Blocks above 128 KB are mapped afresh for each allocation anyway; their
// shadow is cleared in place rather than handed back to the system (above
// 64 KB of shadow by default), so it is not faulted in again for the next
// block at the same address.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=10:clear_shadow_mmap_threshold=1073741824";
}

#include <cstdlib>
#include <malloc.h>

namespace
{
    // Every zip entry's time goes through mktime, and without TZ set glibc
    // looks at /etc/localtime again for each one: a stat per entry was a
    // tenth of a bank target's time. The zone read is the same.
    [[maybe_unused]] const bool zoneSet = ::setenv ("TZ", ":/etc/localtime", 0) == 0;

    // Without AddressSanitizer the C library's allocator serves the readers:
    // keeping their megabyte blocks in the heap instead of mapping each one
    // afresh and handing it back spares the page faults of every input.
    // (AddressSanitizer's own allocator ignores these settings.)
    [[maybe_unused]] const bool blocksKept = ::mallopt (M_MMAP_THRESHOLD, 64 * 1024 * 1024) != 0
                                          && ::mallopt (M_TRIM_THRESHOLD, 512 * 1024 * 1024) != 0;
}
