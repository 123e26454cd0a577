#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>
#include <mutex>

namespace zentrope::platform {

// Memory for captured images. A capture may live on for long, so each image owns its memory
// alone; but touching tens of megabytes of fresh pages costs more than the copy into them (the
// kernel clears every page first). So the memory of an image whose last copy is gone is kept
// as one spare, and the next capture of a size that fits writes into pages that are already
// there. Memory is only handed out again after its image is gone: nothing aliases. Large
// buffers sit in huge pages where the system offers them.
class CaptureBufferPool final : public std::enable_shared_from_this<CaptureBufferPool> {
public:
    static std::shared_ptr<CaptureBufferPool> create();
    ~CaptureBufferPool();
    CaptureBufferPool(const CaptureBufferPool&) = delete;
    CaptureBufferPool& operator=(const CaptureBufferPool&) = delete;

    // A writable RGB32 image of `size`, its contents undefined; null when there is no memory.
    QImage take(QSize size);
    // The bytes kept for the next capture (0 without a spare).
    std::size_t spareBytes() const;
    // Maps every page of fresh memory at once, so that the first write to each page does not
    // fault on its own. Nothing is done where the kernel cannot.
    static void prefault(void* start, std::size_t bytes);

private:
    struct Buffer {
        void* base = nullptr;
        std::size_t length = 0;
        uchar* start = nullptr;
        std::size_t bytes = 0;
    };
    struct Handout;

    CaptureBufferPool() = default;
    static Buffer allocate(std::size_t bytes);
    static void release(const Buffer& buffer);
    void giveBack(const Buffer& buffer);

    mutable std::mutex mutex_;
    Buffer spare_;
};

} // namespace zentrope::platform
