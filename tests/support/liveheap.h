// The bytes the program holds on the heap now, under a sanitizer or not, for
// the tests and the soak that hold memory flat. Header only, no Qt.
#pragma once

#include <cstdint>

// PLATE_ASAN / PLATE_TSAN: built with AddressSanitizer / ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define PLATE_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define PLATE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATE_ASAN 1
#elif __has_feature(thread_sanitizer)
#define PLATE_TSAN 1
#endif
#endif

#if defined(PLATE_ASAN) || defined(PLATE_TSAN)
// From the sanitizer runtime, which keeps the heap itself: malloc's own
// figures read 0 there (not every compiler ships the header).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <malloc.h>
#endif

// Freed blocks that a sanitizer holds in quarantine are not counted.
inline int64_t LiveHeap()
{
#if defined(PLATE_ASAN) || defined(PLATE_TSAN)
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
#endif
}
