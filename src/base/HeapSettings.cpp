#include "base/HeapSettings.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapSettings {

void Apply() {
#if defined(__GLIBC__)
    // A value set by hand (glibc's own variable) is left to rule.
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    // Large blocks (video frames: 3 MB a 1080p picture, 8 MB its converted image) straight from
    // and back to the system. glibc's own threshold rises to 32 MB once such a block is freed,
    // after which freed frames stay in the arenas; pinned, it also keeps the trim threshold low.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, MmapThresholdBytes);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace HeapSettings
