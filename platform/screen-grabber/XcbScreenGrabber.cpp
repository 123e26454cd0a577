#include "XcbScreenGrabber.h"

#include "OwnWindowHiding.h"
#include "XcbConnection.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdint>
#include <thread>

namespace zentrope::platform {

namespace {

// Only the layout every little-endian X server uses for true colour is read: 32 bits per pixel,
// least significant byte first, red in bits 16–23, which is Qt's RGB32 as it lies in memory.
bool hasReadableFormat(const xcb::Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    const xcb_screen_t& screen = connection.screen();
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen.root_depth) thirtyTwoBits = it.data->bits_per_pixel == 32;
    if (!thirtyTwoBits || screen.root_depth != 24) return false;
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id != screen.root_visual) continue;
            return visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00 &&
                   visual.data->blue_mask == 0xff;
        }
    }
    return false;
}

// The server leaves the unused top byte as it likes; RGB32 wants it at 0xff.
void makeOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(image.scanLine(y));
        for (const quint32* end = pixel + image.width(); pixel != end; ++pixel) *pixel |= 0xff000000u;
    }
}

GrabError errorFor(xcb::WaitOutcome outcome) {
    return outcome == xcb::WaitOutcome::timedOut ? GrabError::timedOut : GrabError::noImage;
}

// Memory for one captured image: fresh, since a capture may live on for long, and in huge
// pages where the system offers them, since touching millions of small pages for the first time
// costs more than the copy itself.
QImage newOpaqueCopy(const uchar* source, const QSize& size) {
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    if (bytes < hugePage) {
        QImage image(source, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
        image = image.copy();
        makeOpaque(image);
        return image;
    }
    const std::size_t length = bytes + hugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    auto* start = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(base) + hugePage - 1) & ~(hugePage - 1));
    madvise(start, bytes, MADV_HUGEPAGE);
    const auto* from = reinterpret_cast<const quint32*>(source);
    auto* to = reinterpret_cast<quint32*>(start);
    for (std::size_t i = 0, count = bytes / 4; i < count; ++i) to[i] = from[i] | 0xff000000u;
    struct Mapping {
        void* base;
        std::size_t length;
    };
    return QImage(start, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
                  [](void* info) {
                      const auto* mapping = static_cast<Mapping*>(info);
                      munmap(mapping->base, mapping->length);
                      delete mapping;
                  },
                  new Mapping{base, length});
}

} // namespace

// A System V segment, readable and writable by this user only, attached here and on the server
// for as long as the grabber's connection lives. It is reused by every grab: the server writes
// into pages that are already there.
class XcbScreenGrabber::SharedSegment {
public:
    SharedSegment(xcb_connection_t* connection, std::size_t size) : connection_(connection), size_(size) {
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ == -1) return;
        void* address = shmat(id_, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) return;
        address_ = static_cast<uchar*>(address);
    }
    ~SharedSegment() {
        if (serverSegment_) {
            xcb_shm_detach(connection_, serverSegment_);
            xcb_flush(connection_);
        }
        if (id_ != -1) shmctl(id_, IPC_RMID, nullptr);
        if (address_) shmdt(address_);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    std::size_t size() const { return size_; }
    const uchar* data() const { return address_; }
    xcb_shm_seg_t serverSegment() const { return serverSegment_; }

    xcb::WaitOutcome attach(xcb::Deadline deadline) {
        if (!address_) return xcb::WaitOutcome::failed;
        const xcb_shm_seg_t segment = xcb_generate_id(connection_);
        const xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection_, segment, id_, 0);
        const xcb::WaitOutcome outcome = xcb::sync(connection_, deadline);
        if (outcome != xcb::WaitOutcome::reply) return outcome;
        if (xcb::Reply<xcb_generic_error_t> error{xcb_request_check(connection_, cookie)}) return xcb::WaitOutcome::failed;
        serverSegment_ = segment;
        // Both sides are attached: the segment goes away with the last detach, even after a crash.
        shmctl(id_, IPC_RMID, nullptr);
        id_ = -1;
        return outcome;
    }

private:
    xcb_connection_t* connection_;
    std::size_t size_;
    int id_ = -1;
    uchar* address_ = nullptr;
    xcb_shm_seg_t serverSegment_ = 0;
};

XcbScreenGrabber::XcbScreenGrabber(bool usesSharedMemory) : usesSharedMemory_(usesSharedMemory) {}

XcbScreenGrabber::~XcbScreenGrabber() { disconnect(); }

void XcbScreenGrabber::disconnect() {
    segment_.reset();
    connection_.reset();
}

std::expected<std::vector<QImage>, GrabError> XcbScreenGrabber::grab(const std::vector<QRect>& regions) {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) {
        disconnect();
        connection_ = xcb::Connection::open();
        if (!connection_) return std::unexpected(GrabError::connectionFailed);
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_->get(), &xcb_shm_id);
        if (!shm || !shm->present) usesSharedMemory_ = false;
    }
    if (!hasReadableFormat(*connection_)) return std::unexpected(GrabError::unsupportedFormat);
    const QRect desktop(0, 0, connection_->screen().width_in_pixels, connection_->screen().height_in_pixels);
    for (const QRect& region : regions)
        if (region.isEmpty() || !desktop.contains(region)) return std::unexpected(GrabError::outsideDesktop);

    OwnWindowHiding hiding(connection_->get());
    if (!hiding.hide(xcb::serverTimeout)) return std::unexpected(GrabError::timedOut);
    if (hiding.hidWindows())
        std::this_thread::sleep_for(std::chrono::milliseconds(hiding.compositorRuns() ? compositedSettleMilliseconds
                                                                                      : settleMilliseconds));
    std::vector<QImage> images;
    std::optional<GrabError> failure;
    for (const QRect& region : regions) {
        auto image = grabRegion(region);
        if (!image) {
            failure = image.error();
            break;
        }
        images.push_back(std::move(*image));
    }
    hiding.restore(xcb::serverTimeout);
    // After a timeout replies may still come; a fresh connection starts in step.
    if (failure == GrabError::timedOut) disconnect();
    if (failure) return std::unexpected(*failure);
    return images;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabRegion(const QRect& region) {
    std::expected<QImage, GrabError> image = std::unexpected(GrabError::noImage);
    if (usesSharedMemory_) image = grabShared(region);
    if (!image && image.error() != GrabError::timedOut) image = grabPlain(region);
    return image;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabShared(const QRect& region) {
    xcb_connection_t* connection = connection_->get();
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    const std::size_t bytes = std::size_t(region.width()) * std::size_t(region.height()) * 4;
    if (!segment_ || segment_->size() < bytes) {
        segment_.reset();
        auto segment = std::make_unique<SharedSegment>(connection, bytes);
        const xcb::WaitOutcome attached = segment->attach(deadline);
        if (attached != xcb::WaitOutcome::reply) {
            // A server that cannot attach our segment (another machine, another user) never will.
            if (attached == xcb::WaitOutcome::failed) usesSharedMemory_ = false;
            return std::unexpected(errorFor(attached));
        }
        segment_ = std::move(segment);
    }
    xcb::WaitOutcome outcome;
    const auto reply = xcb::await<xcb_shm_get_image_reply_t>(
        connection,
        xcb_shm_get_image(connection, connection_->root(), int16_t(region.x()), int16_t(region.y()),
                          uint16_t(region.width()), uint16_t(region.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment_->serverSegment(), 0),
        deadline, outcome);
    if (!reply) return std::unexpected(errorFor(outcome));
    QImage image = newOpaqueCopy(segment_->data(), region.size());
    if (image.isNull()) return std::unexpected(GrabError::noImage);
    return image;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabPlain(const QRect& region) {
    xcb_connection_t* connection = connection_->get();
    xcb::WaitOutcome outcome;
    auto reply = xcb::await<xcb_get_image_reply_t>(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root(), int16_t(region.x()),
                      int16_t(region.y()), uint16_t(region.width()), uint16_t(region.height()), ~0u),
        xcb::deadlineFromNow(), outcome);
    if (!reply) return std::unexpected(errorFor(outcome));
    const std::size_t expected = std::size_t(region.width()) * std::size_t(region.height()) * 4;
    if (std::size_t(xcb_get_image_data_length(reply.get())) < expected) return std::unexpected(GrabError::noImage);
    // The image lives in the reply; it is freed with the last copy of the image.
    uchar* data = xcb_get_image_data(reply.get());
    xcb_get_image_reply_t* owner = reply.release();
    QImage image(data, region.width(), region.height(), region.width() * 4, QImage::Format_RGB32,
                 [](void* memory) { std::free(memory); }, owner);
    makeOpaque(image);
    return image;
}

} // namespace zentrope::platform
