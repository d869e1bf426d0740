#include "platform/ConstantPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void releaseConstantPages (const void* data, std::size_t size)
{
    static const auto pageSize = (std::uintptr_t) ::sysconf (_SC_PAGESIZE);

    if (data == nullptr || pageSize == 0)
        return;

    // Pages shared with neighbouring data stay: only whole pages inside the block go.
    const auto start = ((std::uintptr_t) data + pageSize - 1) / pageSize * pageSize;
    const auto end = ((std::uintptr_t) data + size) / pageSize * pageSize;

    if (end > start)
        ::madvise ((void*) start, end - start, MADV_DONTNEED);
}
