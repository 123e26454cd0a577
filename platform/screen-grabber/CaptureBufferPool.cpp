#include "CaptureBufferPool.h"

#include <sys/mman.h>

#include <cstdint>

namespace zentrope::platform {

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

void CaptureBufferPool::prefault(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // Memory that was never touched costs a page fault per page at its first write, which is
    // far dearer one by one (most of all in a virtual machine) than all at once in the kernel.
    // Kernels before 5.14 refuse it and leave the faults to the copy.
    madvise(start, bytes, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

// What the image's clean-up needs: the memory, and the pool if it still exists.
struct CaptureBufferPool::Handout {
    std::weak_ptr<CaptureBufferPool> pool;
    Buffer buffer;
};

std::shared_ptr<CaptureBufferPool> CaptureBufferPool::create() {
    return std::shared_ptr<CaptureBufferPool>(new CaptureBufferPool());
}

CaptureBufferPool::~CaptureBufferPool() {
    if (spare_.base) release(spare_);
}

CaptureBufferPool::Buffer CaptureBufferPool::allocate(std::size_t bytes) {
    const std::size_t length = bytes + hugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    auto* start = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(base) + hugePage - 1) & ~(hugePage - 1));
    madvise(start, bytes, MADV_HUGEPAGE);
    prefault(start, bytes);
    return {base, length, start, bytes};
}

void CaptureBufferPool::release(const Buffer& buffer) { munmap(buffer.base, buffer.length); }

QImage CaptureBufferPool::take(QSize size) {
    if (size.isEmpty()) return {};
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    Buffer buffer;
    {
        std::lock_guard lock(mutex_);
        // A spare far larger than needed would keep its surplus for as long as the image lives.
        if (spare_.base && spare_.bytes >= bytes && spare_.bytes - bytes < hugePage) buffer = std::exchange(spare_, {});
    }
    if (!buffer.base) buffer = allocate(bytes);
    if (!buffer.base) return {};
    return QImage(buffer.start, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
                  [](void* info) {
                      const auto* handout = static_cast<Handout*>(info);
                      if (const auto pool = handout->pool.lock()) pool->giveBack(handout->buffer);
                      else release(handout->buffer);
                      delete handout;
                  },
                  new Handout{weak_from_this(), buffer});
}

void CaptureBufferPool::giveBack(const Buffer& buffer) {
    Buffer dropped = buffer;
    {
        std::lock_guard lock(mutex_);
        // The latest image's memory is the likeliest to fit the next capture.
        std::swap(dropped, spare_);
    }
    if (dropped.base) release(dropped);
}

std::size_t CaptureBufferPool::spareBytes() const {
    std::lock_guard lock(mutex_);
    return spare_.bytes;
}

} // namespace zentrope::platform
