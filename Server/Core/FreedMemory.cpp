/*
 * Wraps two glibc allocator calls: one fixes the mapping threshold, the other trims free heap
 * pages once enough bytes lie free to justify it.
 */
#include "Server/Core/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Whitmoor::Server::Core::FreedMemory {

void Configure() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool Return(std::size_t atLeast) {
#if defined(__GLIBC__)
    if (mallinfo2().fordblks < atLeast) {
        return false;
    }
    malloc_trim(0);
    return true;
#else
    (void)atLeast;
    return false;
#endif
}

}  // namespace Whitmoor::Server::Core::FreedMemory
