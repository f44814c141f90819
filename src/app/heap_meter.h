#pragma once

namespace app {

// Bytes the program holds on the heap now. Under the address sanitizer its allocator counts
// them (its freed-memory quarantine does not count); otherwise the C library does.
long long LiveHeapBytes();

}  // namespace app
