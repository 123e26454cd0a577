#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace zentrope::platform {

// Gives memory back to the system once large work is over. Captures, imports and recognition
// pass through the allocator as buffers of tens of megabytes, on the pool's threads: glibc keeps
// what they freed in each thread's arena, and raises its threshold for mapping large buffers
// apart after the first large one is freed, so a burst of 4K imports or one 8000 × 8000 image
// left hundreds of megabytes held while the application sat idle in the tray.
namespace MemoryRelease {

// Buffers from this size on are mapped apart and returned to the system as they are freed.
inline constexpr std::size_t separateMappingBytes = 4 * 1024 * 1024;
// Free memory the allocator may keep while idle before it is handed back.
inline constexpr std::size_t idleHeldBytes = 16 * 1024 * 1024;

// What the allocator holds: in use, and free but kept.
struct Usage {
    std::size_t inUse = 0;
    std::size_t heldFree = 0;
};

// Sets the allocator up for large buffers; once, before any work starts.
void configureAllocator();
// Every interval on the main thread: when the allocator's memory has not changed since the last
// look (nothing is being worked on) and it keeps more free memory than idleHeldBytes, that is
// given back, off the main thread.
void startReleasingWhenIdle(std::chrono::milliseconds interval = std::chrono::seconds(5));

Usage usage();
// Hands every free page of every arena back to the system.
void release();

// Decides, look by look, when to release: once in each quiet spell that follows work (giving
// back does not change what the allocator counts as free, so a quiet spell is not released
// again and again), and only when enough is held.
class IdleWatch {
public:
    // True when the memory is to be released now.
    bool look(const Usage& now);

private:
    std::optional<Usage> seen_;
    bool released_ = false;
};

} // namespace MemoryRelease

} // namespace zentrope::platform
