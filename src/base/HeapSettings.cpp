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
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace HeapSettings
