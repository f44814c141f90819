#include "app/heap_meter.h"

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define SHARDKEEP_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHARDKEEP_ASAN_HEAP 1
#endif
#endif
#ifdef SHARDKEEP_ASAN_HEAP
// The sanitizer runtime's own count; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace app {

long long LiveHeapBytes() {
#ifdef SHARDKEEP_ASAN_HEAP
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace app
