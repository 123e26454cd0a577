#include "XcbScreenGrabber.h"

#include "OwnWindowHiding.h"
#include "XcbConnection.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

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

// One System V segment, readable and writable by this user only, attached here and (once
// `attach` succeeded) on the server.
class SharedSegment {
public:
    explicit SharedSegment(std::size_t size) {
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ == -1) return;
        void* address = shmat(id_, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) return;
        address_ = static_cast<uchar*>(address);
    }
    ~SharedSegment() {
        if (serverSegment_) xcb_shm_detach(connection_, serverSegment_);
        if (id_ != -1) shmctl(id_, IPC_RMID, nullptr);
        if (address_) shmdt(address_);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    bool isValid() const { return address_ != nullptr; }

    xcb::WaitOutcome attach(xcb_connection_t* connection, xcb::Deadline deadline) {
        const xcb_shm_seg_t segment = xcb_generate_id(connection);
        const xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection, segment, id_, 0);
        const xcb::WaitOutcome outcome = xcb::sync(connection, deadline);
        if (outcome != xcb::WaitOutcome::reply) return outcome;
        if (xcb::Reply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)}) return xcb::WaitOutcome::failed;
        connection_ = connection;
        serverSegment_ = segment;
        // Both sides are attached: the segment goes away with the last detach, even if we crash.
        shmctl(id_, IPC_RMID, nullptr);
        id_ = -1;
        return outcome;
    }

    xcb_shm_seg_t serverSegment() const { return serverSegment_; }

    // Hands the memory to an image that detaches it when the last copy of the image goes.
    QImage release(const QSize& size) {
        uchar* address = std::exchange(address_, nullptr);
        return QImage(address, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
                      [](void* memory) { shmdt(memory); }, address);
    }

private:
    int id_ = -1;
    uchar* address_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_shm_seg_t serverSegment_ = 0;
};

} // namespace

XcbScreenGrabber::XcbScreenGrabber(bool usesSharedMemory) : usesSharedMemory_(usesSharedMemory) {}

XcbScreenGrabber::~XcbScreenGrabber() = default;

std::expected<std::vector<QImage>, GrabError> XcbScreenGrabber::grab(const std::vector<QRect>& regions) {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) {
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
    if (failure == GrabError::timedOut) connection_.reset();
    if (failure) return std::unexpected(*failure);
    return images;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabRegion(const QRect& region) {
    std::expected<QImage, GrabError> image = std::unexpected(GrabError::noImage);
    if (usesSharedMemory_) image = grabShared(region);
    if (!image && image.error() != GrabError::timedOut) image = grabPlain(region);
    if (!image) return image;
    makeOpaque(*image);
    return image;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabShared(const QRect& region) {
    xcb_connection_t* connection = connection_->get();
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    SharedSegment segment(std::size_t(region.width()) * std::size_t(region.height()) * 4);
    if (!segment.isValid()) return std::unexpected(GrabError::noImage);
    const xcb::WaitOutcome attached = segment.attach(connection, deadline);
    if (attached != xcb::WaitOutcome::reply) {
        // A server that cannot attach our segment (another machine, another user) never will.
        if (attached == xcb::WaitOutcome::failed) usesSharedMemory_ = false;
        return std::unexpected(errorFor(attached));
    }
    xcb::WaitOutcome outcome;
    const auto reply = xcb::await<xcb_shm_get_image_reply_t>(
        connection,
        xcb_shm_get_image(connection, connection_->root(), int16_t(region.x()), int16_t(region.y()),
                          uint16_t(region.width()), uint16_t(region.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment.serverSegment(), 0),
        deadline, outcome);
    if (!reply) return std::unexpected(errorFor(outcome));
    return segment.release(region.size());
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
    return QImage(data, region.width(), region.height(), region.width() * 4, QImage::Format_RGB32,
                  [](void* memory) { std::free(memory); }, owner);
}

} // namespace zentrope::platform
