#include "MemoryRelease.h"

#include "Dispatch.h"

#include <QTimer>

#include <malloc.h>

#include <atomic>

namespace zentrope::platform::MemoryRelease {

namespace {

// Work that allocates or frees less than this between two looks still counts as idle (a
// timer, a repaint of the tray icon).
constexpr std::size_t idleChangeBytes = 1024 * 1024;

std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

} // namespace

void configureAllocator() {
    // A fixed threshold also stops glibc from raising it (up to 32 MiB) each time a mapped
    // buffer is freed, after which image buffers came from arenas and stayed there.
    mallopt(M_MMAP_THRESHOLD, int(separateMappingBytes));
}

Usage usage() {
    const struct mallinfo2 info = mallinfo2();
    return {info.uordblks + info.hblkhd, info.fordblks};
}

bool IdleWatch::look(const Usage& now) {
    const bool changed = !seen_ || distance(seen_->inUse, now.inUse) >= idleChangeBytes ||
                         distance(seen_->heldFree, now.heldFree) >= idleChangeBytes;
    seen_ = now;
    if (changed) {
        released_ = false;
        return false;
    }
    if (released_ || now.heldFree <= idleHeldBytes) return false;
    released_ = true;
    return true;
}

void release() { malloc_trim(0); }

void startReleasingWhenIdle(std::chrono::milliseconds interval) {
    static QTimer* timer = nullptr;
    if (timer) return;
    timer = new QTimer;
    timer->setInterval(interval);
    static IdleWatch watch;
    static std::atomic<bool> releasing = false;
    QObject::connect(timer, &QTimer::timeout, [] {
        if (!watch.look(usage()) || releasing.exchange(true)) return;
        // Trimming walks every arena's free pages: a moment that the main thread need not wait.
        globalAsync([] {
            release();
            releasing = false;
        }, QualityOfService::background);
    });
    timer->start();
}

} // namespace zentrope::platform::MemoryRelease
