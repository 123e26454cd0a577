#include "XcbScreenGrabber.h"

#include "Dispatch.h"
#include "ExposureWatch.h"
#include "OwnWindowHiding.h"
#include "XcbConnection.h"

#include <xcb/composite.h>
#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>

namespace zentrope::platform {

namespace {

using PixelLayout = XcbScreenGrabber::PixelLayout;

// Only 32 bits per pixel, least significant byte first, are read: 8 bits a channel with red in
// bits 16–23 (Qt's RGB32 as it lies in memory), or 10 bits a channel with red in bits 20–29.
std::optional<PixelLayout> layoutOf(const xcb_setup_t* setup, std::uint8_t depth, std::uint32_t redMask,
                                    std::uint32_t greenMask, std::uint32_t blueMask) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) thirtyTwoBits = it.data->bits_per_pixel == 32;
    if (!thirtyTwoBits) return std::nullopt;
    if ((depth == 24 || depth == 32) && redMask == 0xff0000 && greenMask == 0xff00 && blueMask == 0xff)
        return PixelLayout::rgb888;
    if (depth == 30 && redMask == 0x3ff00000 && greenMask == 0xffc00 && blueMask == 0x3ff) return PixelLayout::rgb101010;
    return std::nullopt;
}

std::optional<PixelLayout> rootLayout(const xcb::Connection& connection) {
    const xcb_screen_t& screen = connection.screen();
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id != screen.root_visual) continue;
            return layoutOf(xcb_get_setup(connection.get()), screen.root_depth, visual.data->red_mask,
                            visual.data->green_mask, visual.data->blue_mask);
        }
    }
    return std::nullopt;
}

// A drawable of `depth` on the root's screen: windows and pixmaps of depth 24 and 32 share the
// 8-bit layout, depth 30 the 10-bit one.
std::optional<PixelLayout> drawableLayout(const xcb_setup_t* setup, std::uint8_t depth) {
    if (depth == 30) return layoutOf(setup, depth, 0x3ff00000, 0xffc00, 0x3ff);
    return layoutOf(setup, depth, 0xff0000, 0xff00, 0xff);
}

// In place: server pixels to opaque RGB32.
void convertImage(QImage& image, PixelLayout layout) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        XcbScreenGrabber::convertPixels(row, row, std::size_t(image.width()), layout);
    }
}

GrabError errorFor(xcb::WaitOutcome outcome) {
    return outcome == xcb::WaitOutcome::timedOut ? GrabError::timedOut : GrabError::noImage;
}

// Smaller images are copied out of the segment into the heap; larger ones keep a segment of
// their own.
constexpr std::size_t segmentImageBytes = std::size_t(2) << 20;

// Plain GetImage reads in strips of about this many bytes, a few requests ahead of the replies:
// the server never holds more than those few in its output, and each reply is small enough for
// the heap to hand its memory on to the next.
constexpr std::size_t stripBytes = std::size_t(256) << 10;
constexpr int stripsAhead = 8;

// A segment is prepared for the server in pieces of about this many bytes, so that other
// clients' requests are served between them.
constexpr std::size_t preparedPieceBytes = std::size_t(1) << 20;

constexpr std::size_t pageBytes = 4096;

std::size_t byteCount(const QSize& size) { return std::size_t(size.width()) * std::size_t(size.height()) * 4; }

int rowsPer(std::size_t bytes, const QRect& region) {
    return std::clamp(int(bytes / (std::size_t(region.width()) * 4)), 1, region.height());
}

// The first write to a page this process has not written yet faults, even when another process
// (the X server) wrote it; later writes do not. What the bytes hold does not matter yet.
void writeEachPage(uchar* start, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += pageBytes) start[at] = 0;
}

// One thread faulting a whole screen's pages one by one takes several times as long as several
// threads at once, most of all in a virtual machine.
void faultIn(uchar* start, std::size_t bytes) {
    constexpr std::size_t chunk = std::size_t(1) << 20;
    concurrentPerform(
        int((bytes + chunk - 1) / chunk),
        [&](int i) {
            const std::size_t from = std::size_t(i) * chunk;
            writeEachPage(start + from, std::min(chunk, bytes - from));
        },
        QualityOfService::userInitiated, Workers::imageEncoding);
}

} // namespace

// A System V segment, readable and writable by this user only, attached here and on the server
// for as long as it lives. It holds the pixels of one capture: the server writes them in, they are
// made opaque in place and the image keeps the segment. Once the image is gone the segment waits
// as a spare for the next grab, whose server writes into pages that both sides have mapped already.
class XcbScreenGrabber::SharedSegment {
public:
    SharedSegment(std::shared_ptr<xcb::Connection> connection, std::size_t size)
        : connection_(std::move(connection)), size_(size) {
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ == -1) return;
        void* address = shmat(id_, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) return;
        address_ = static_cast<uchar*>(address);
        // The pages exist before the server writes into them, and this side reads them unfaulted.
        prefault(address_, size);
    }
    ~SharedSegment() {
        if (serverSegment_) {
            xcb_shm_detach(connection_->get(), serverSegment_);
            xcb_flush(connection_->get());
        }
        if (id_ != -1) shmctl(id_, IPC_RMID, nullptr);
        if (address_) shmdt(address_);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    std::size_t size() const { return size_; }
    uchar* data() const { return address_; }
    xcb_shm_seg_t serverSegment() const { return serverSegment_; }
    const xcb::Connection* connection() const { return connection_.get(); }

    xcb::WaitOutcome attach(xcb::Deadline deadline) {
        if (!address_) return xcb::WaitOutcome::failed;
        xcb_connection_t* connection = connection_->get();
        const xcb_shm_seg_t segment = xcb_generate_id(connection);
        const xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection, segment, id_, 0);
        const xcb::WaitOutcome outcome = xcb::sync(connection, deadline);
        if (outcome != xcb::WaitOutcome::reply) return outcome;
        if (xcb::Reply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)}) return xcb::WaitOutcome::failed;
        serverSegment_ = segment;
        // Both sides are attached: the segment goes away with the last detach, even after a crash.
        shmctl(id_, IPC_RMID, nullptr);
        id_ = -1;
        return outcome;
    }

private:
    // Memory that was never touched costs a page fault per page at its first write, which is
    // far dearer one by one (most of all in a virtual machine) than all at once in the kernel.
    // Kernels before 5.14 refuse it and leave the faults to the first write.
    static void prefault(void* start, std::size_t bytes) { madvise(start, bytes, MADV_POPULATE_WRITE); }

    // Shared with the images that keep segments: a segment is detached on the connection it was
    // attached on, even after the grabber moved to a new one.
    std::shared_ptr<xcb::Connection> connection_;
    std::size_t size_;
    int id_ = -1;
    uchar* address_ = nullptr;
    xcb_shm_seg_t serverSegment_ = 0;
};

// The segments of images that are gone, kept for the next grabs: as many as a grab of two
// displays takes, the latest first, and of the large ones no more than a grab of the whole
// desktop fills; the server keeps every spare attached, pages and all.
class XcbScreenGrabber::SegmentSpares {
    static auto fitting(const xcb::Connection* connection, std::size_t bytes, bool kept) {
        return [=](const std::unique_ptr<SharedSegment>& segment) {
            return segment->connection() == connection && segment->size() >= bytes &&
                   (!kept || segment->size() - bytes < segmentImageBytes);
        };
    }

public:
    void setLargeBytesLimit(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        largeBytesLimit_ = bytes;
    }

    // A spare that holds `bytes`; for an image that keeps it, one with little to spare, since the
    // surplus would stay unused for as long as the image lives.
    std::unique_ptr<SharedSegment> take(const xcb::Connection* connection, std::size_t bytes, bool kept) {
        std::lock_guard lock(mutex_);
        const auto found = std::ranges::find_if(spares_, fitting(connection, bytes, kept));
        if (found == spares_.end()) return nullptr;
        std::unique_ptr<SharedSegment> segment = std::move(*found);
        spares_.erase(found);
        return segment;
    }

    // Whether take() would find one now.
    bool holds(const xcb::Connection* connection, std::size_t bytes, bool kept) {
        std::lock_guard lock(mutex_);
        return std::ranges::any_of(spares_, fitting(connection, bytes, kept));
    }

    void giveBack(std::unique_ptr<SharedSegment> segment) {
        std::vector<std::unique_ptr<SharedSegment>> dropped;
        std::lock_guard lock(mutex_);
        spares_.insert(spares_.begin(), std::move(segment));
        std::size_t largeBytes = 0;
        for (auto spare = spares_.begin(); spare != spares_.end();) {
            const bool large = (*spare)->size() >= segmentImageBytes;
            if (large) largeBytes += (*spare)->size();
            const bool kept = std::distance(spares_.begin(), spare) < std::ptrdiff_t(maximum) &&
                              (!large || largeBytes <= largeBytesLimit_ || spare == spares_.begin());
            if (kept) {
                ++spare;
                continue;
            }
            if (large) largeBytes -= (*spare)->size();
            dropped.push_back(std::move(*spare));
            spare = spares_.erase(spare);
        }
    }

    std::size_t attachedBytes() {
        std::lock_guard lock(mutex_);
        std::size_t bytes = 0;
        for (const auto& spare : spares_) bytes += spare->size();
        return bytes;
    }

    // When the grabber's connection goes, so do the spares attached on it.
    void clear() {
        std::vector<std::unique_ptr<SharedSegment>> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(spares_);
    }

    // An image over the segment's pixels; its segment comes back here once its last copy is gone,
    // or is freed when the grabber is gone.
    static QImage imageOver(std::unique_ptr<SharedSegment> segment, const QSize& size,
                            const std::shared_ptr<SegmentSpares>& spares) {
        struct Handout {
            std::weak_ptr<SegmentSpares> spares;
            std::unique_ptr<SharedSegment> segment;
        };
        uchar* pixels = segment->data();
        return QImage(pixels, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
                      [](void* info) {
                          std::unique_ptr<Handout> handout(static_cast<Handout*>(info));
                          if (const auto owner = handout->spares.lock()) owner->giveBack(std::move(handout->segment));
                      },
                      new Handout{spares, std::move(segment)});
    }

private:
    static constexpr std::size_t maximum = 2;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SharedSegment>> spares_;
    std::size_t largeBytesLimit_ = std::numeric_limits<std::size_t>::max();
};

XcbScreenGrabber::XcbScreenGrabber(bool usesSharedMemory)
    : spares_(std::make_shared<SegmentSpares>()), usesSharedMemory_(usesSharedMemory) {}

XcbScreenGrabber::~XcbScreenGrabber() {
    ++grabsWaiting_;
    waitUntilPrepared();
    disconnect();
}

void XcbScreenGrabber::disconnect() {
    waitUntilRestored();
    spares_->clear();
    connection_.reset();
}

void XcbScreenGrabber::convertPixels(const quint32* from, quint32* to, std::size_t count, PixelLayout layout) {
    if (layout == PixelLayout::rgb888) {
        // The server leaves the unused top byte as it likes; RGB32 wants it at 0xff.
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i] | 0xff000000u;
        return;
    }
    // The top 8 of each channel's 10 bits.
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 p = from[i];
        to[i] = 0xff000000u | (((p >> 22) & 0xff) << 16) | (((p >> 12) & 0xff) << 8) | ((p >> 2) & 0xff);
    }
}

std::optional<GrabError> XcbScreenGrabber::connect() {
    if (connection_ && !connection_->hasError()) return std::nullopt;
    disconnect();
    xcb::WaitOutcome outcome;
    connection_ = xcb::Connection::open(&outcome);
    if (!connection_) return outcome == xcb::WaitOutcome::timedOut ? GrabError::timedOut : GrabError::connectionFailed;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_->get(), &xcb_shm_id);
    if (!shm || !shm->present) usesSharedMemory_ = false;
    rootLayout_ = rootLayout(*connection_);
    spares_->setLargeBytesLimit(byteCount(QSize(connection_->screen().width_in_pixels, connection_->screen().height_in_pixels)));
    hasComposite_ = false;
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(connection_->get(), &xcb_composite_id);
    if (composite && composite->present) {
        // Naming a window's pixmap came with version 0.2.
        xcb::WaitOutcome outcome;
        const auto version = xcb::await<xcb_composite_query_version_reply_t>(
            connection_->get(), xcb_composite_query_version(connection_->get(), 0, 4), xcb::deadlineFromNow(), outcome);
        hasComposite_ = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    return std::nullopt;
}

std::unique_lock<std::mutex> XcbScreenGrabber::lockForGrab() {
    // A segment being prepared stops at its next piece and serves this grab as far as it got.
    ++grabsWaiting_;
    waitUntilPrepared();
    std::unique_lock lock(mutex_);
    --grabsWaiting_;
    return lock;
}

void XcbScreenGrabber::waitUntilPrepared() {
    std::shared_future<void> prepared;
    {
        std::lock_guard lock(preparedMutex_);
        prepared = prepared_;
    }
    if (prepared.valid()) prepared.wait();
}

std::size_t XcbScreenGrabber::spareBytes() const { return spares_->attachedBytes(); }

std::expected<std::vector<QImage>, GrabError> XcbScreenGrabber::grab(const std::vector<QRect>& regions) {
    const std::unique_lock lock = lockForGrab();
    // Before anything looks at the windows again; a settling that takes too long keeps its connection.
    waitUntilRestored();
    if (const auto failure = connect()) return std::unexpected(*failure);
    if (!rootLayout_) return std::unexpected(GrabError::unsupportedFormat);
    const QRect desktop(0, 0, connection_->screen().width_in_pixels, connection_->screen().height_in_pixels);
    for (const QRect& region : regions)
        if (region.isEmpty() || !desktop.contains(region)) return std::unexpected(GrabError::outsideDesktop);

    ExposureWatch watch(connection_->get(), connection_->root());
    auto hiding = std::make_unique<OwnWindowHiding>(connection_->get());
    if (!hiding->hide(xcb::serverTimeout)) return std::unexpected(GrabError::busy);
    // Only what the grab takes of the uncovered screen needs to be drawn again.
    QRegion taken;
    for (const QRect& region : regions) taken += region;
    if (const QRegion uncovered = hiding->vacatedRegion() & taken; hiding->hidWindows() && !uncovered.isEmpty())
        watch.waitUntilRedrawn(uncovered, std::chrono::milliseconds(redrawnQuietMilliseconds),
                               std::chrono::milliseconds(redrawLimitMilliseconds));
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
    // The images are ready now: the window manager's part of putting the windows back is waited
    // for beside the caller's work, and by the next grab before it looks at the windows again.
    hiding->restore(xcb::serverTimeout, OwnWindowHiding::Settling::later);
    if (hiding->hidWindows()) settleInBackground(std::move(hiding));
    // After a timeout replies may still come; a fresh connection starts in step.
    if (failure == GrabError::timedOut) disconnect();
    if (failure) {
        unprepared_.clear();
        return std::unexpected(*failure);
    }
    prepareSpares();
    return images;
}

void XcbScreenGrabber::prepareSpares() {
    if (unprepared_.empty()) return;
    auto done = std::make_shared<std::promise<void>>();
    {
        std::lock_guard lock(preparedMutex_);
        prepared_ = done->get_future().share();
    }
    // On a thread of its own: a grab waits for this, and must not wait behind whatever holds the
    // blocking pool. Like the application's other queues it lives to the end of the process,
    // since grabbers can outlive the Qt application. The destructor waits for the work before
    // the grabber goes.
    static auto* const queue = new SerialQueue(QStringLiteral("com.zentrope.grab-preparation"));
    queue->async([this, regions = std::exchange(unprepared_, {}), done] {
        {
            std::lock_guard lock(mutex_);
            // Putting the grab's windows back still reads replies on this connection; two
            // readers would take each other's replies.
            waitUntilRestored();
            for (const QRect& region : regions)
                if (!prepareSpare(region)) break;
        }
        done->set_value();
    });
}

// Has the server write the region into a new segment a piece at a time, and this side write
// into its pages, so that both have faulted them in before a grab needs them. A grab that comes
// meanwhile takes the segment as far as it got. False when a grab is waiting or the server failed.
bool XcbScreenGrabber::prepareSpare(const QRect& region) {
    if (!connection_ || connection_->hasError()) return false;
    auto segment = std::make_unique<SharedSegment>(connection_, byteCount(region.size()));
    if (const xcb::WaitOutcome attached = segment->attach(xcb::deadlineFromNow()); attached != xcb::WaitOutcome::reply) {
        // A server that cannot attach our segment (another machine, another user) never will.
        if (attached == xcb::WaitOutcome::failed) usesSharedMemory_ = false;
        return false;
    }
    xcb_connection_t* connection = connection_->get();
    const int rows = rowsPer(preparedPieceBytes, region);
    for (int y = 0; y < region.height() && grabsWaiting_ == 0; y += rows) {
        const int height = std::min(rows, region.height() - y);
        const std::size_t offset = std::size_t(y) * std::size_t(region.width()) * 4;
        xcb::WaitOutcome outcome;
        const auto reply = xcb::await<xcb_shm_get_image_reply_t>(
            connection,
            xcb_shm_get_image(connection, connection_->root(), int16_t(region.x()), int16_t(region.y() + y),
                              uint16_t(region.width()), uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              segment->serverSegment(), uint32_t(offset)),
            xcb::deadlineFromNow(), outcome);
        if (!reply) {
            // The server may still write into the segment: it goes, not to the spares.
            if (outcome == xcb::WaitOutcome::timedOut) disconnect();
            return false;
        }
        // This side's pages too, so that the next grab's pass over them does not fault.
        writeEachPage(segment->data() + offset, std::size_t(height) * std::size_t(region.width()) * 4);
    }
    spares_->giveBack(std::move(segment));
    return grabsWaiting_ == 0;
}

void XcbScreenGrabber::settleInBackground(std::unique_ptr<OwnWindowHiding> hiding) {
    auto done = std::make_shared<std::promise<void>>();
    restored_ = done->get_future().share();
    // On a queue of its own: the next grab waits for this, and must not wait behind whatever
    // holds the blocking pool (Send-to scans, focus checks). The wait keeps the connection it
    // reads on, which a grab that stops waiting for it leaves to it.
    static auto* const queue = new SerialQueue(QStringLiteral("com.zentrope.grab-restoring"));
    queue->async([hiding = std::shared_ptr<OwnWindowHiding>(std::move(hiding)), connection = connection_, done] {
        hiding->waitUntilRestored(xcb::serverTimeout);
        done->set_value();
    });
}

void XcbScreenGrabber::waitUntilRestored() {
    if (!restored_.valid()) return;
    const bool settled = restored_.wait_for(restoredLimit) == std::future_status::ready;
    restored_ = {};
    if (settled) return;
    // The settling still reads replies on the connection: the grabber goes on with a new one.
    spares_->clear();
    connection_.reset();
}

void XcbScreenGrabber::awaitOwnWindows() {
    const std::unique_lock lock = lockForGrab();
    waitUntilRestored();
}

bool XcbScreenGrabber::translucentWindowsShow() {
    xcb_connection_t* connection = xcb::qtConnection();
    return !connection || xcb::compositingManagerRuns(connection, std::nullopt);
}

void XcbScreenGrabber::closeWindows(const QRegion& region, std::function<void()> close, std::function<void()> then) {
    // Windows this application does not show on this server leave nothing on it.
    if (!xcb::qtConnection()) return ScreenGrabber::closeWindows(region, std::move(close), std::move(then));
    // On a queue of its own, like the settling after a grab: the wait must not stand behind
    // whatever holds the blocking pool.
    static auto* const queue = new SerialQueue(QStringLiteral("com.zentrope.grab-closing"));
    queue->async([region, close = std::move(close), then = std::move(then)] {
        const std::unique_ptr<xcb::Connection> connection = xcb::Connection::open();
        std::optional<ExposureWatch> watch;
        if (connection) watch.emplace(connection->get(), connection->root());
        const auto closing = [close] {
            close();
            // The round trip returns once the server has taken the windows away.
            if (xcb_connection_t* qt = xcb::qtConnection())
                xcb::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        };
        const bool closed = mainSyncWithin(xcb::serverTimeout, closing, LateWork::runs);
        if (watch && closed)
            watch->waitUntilRedrawn(region, std::chrono::milliseconds(redrawnQuietMilliseconds),
                                    std::chrono::milliseconds(redrawLimitMilliseconds));
        // After the closing, which came first to the main thread even when it came late.
        mainAsync(then);
    });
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
    const std::size_t bytes = byteCount(region.size());
    const bool kept = bytes >= segmentImageBytes;
    std::unique_ptr<SharedSegment> segment = spares_->take(connection_.get(), bytes, kept);
    if (!segment && kept) {
        // A new segment would have the server fault in every page of it on this grab's time,
        // which takes longer than the grab itself: this grab is read in strips. A segment is
        // prepared for the next grab once this one is done, but only for a size that comes
        // again (the whole desktop, or the size the last grab read in strips too): an area of
        // a new size would pay a second full read for a segment that seldom serves.
        auto image = grabPlain(region);
        const QRect desktop(0, 0, connection_->screen().width_in_pixels, connection_->screen().height_in_pixels);
        if (image && (region == desktop || region.size() == lastReadInStrips_)) unprepared_.push_back(region);
        if (image) lastReadInStrips_ = region.size();
        return image;
    }
    if (!segment) {
        segment = std::make_unique<SharedSegment>(connection_, bytes);
        const xcb::WaitOutcome attached = segment->attach(deadline);
        if (attached != xcb::WaitOutcome::reply) {
            // A server that cannot attach our segment (another machine, another user) never will.
            if (attached == xcb::WaitOutcome::failed) usesSharedMemory_ = false;
            return std::unexpected(errorFor(attached));
        }
    }
    xcb::WaitOutcome outcome;
    const auto reply = xcb::await<xcb_shm_get_image_reply_t>(
        connection,
        xcb_shm_get_image(connection, connection_->root(), int16_t(region.x()), int16_t(region.y()),
                          uint16_t(region.width()), uint16_t(region.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment->serverSegment(), 0),
        deadline, outcome);
    // Without an answer the server may still write into the segment: it goes, not back to the spares.
    if (!reply) return std::unexpected(errorFor(outcome));
    QImage image;
    if (kept) {
        image = SegmentSpares::imageOver(std::move(segment), region.size(), spares_);
        keepSegmentReady(region);
    } else {
        // Copied out, the segment serves the next grab at once.
        image = QImage(segment->data(), region.width(), region.height(), region.width() * 4, QImage::Format_RGB32).copy();
        spares_->giveBack(std::move(segment));
    }
    if (image.isNull()) return std::unexpected(GrabError::noImage);
    convertImage(image, *rootLayout_);
    return image;
}

void XcbScreenGrabber::keepSegmentReady(const QRect& region) {
    // The application keeps its latest capture until the next one replaces it, so the image just
    // taken still holds its segment when the next grab of its size comes, and the image before it
    // gives back the segment that grab takes: two segments take turns, one held and one spare.
    // An image read in strips has none to give back, so after one a segment is prepared now.
    if (region.size() != lastReadInStrips_) return;
    lastReadInStrips_ = QSize();
    if (!spares_->holds(connection_.get(), byteCount(region.size()), true)) unprepared_.push_back(region);
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabPlain(const QRect& region) {
    return grabDrawable(connection_->root(), region, *rootLayout_);
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabDrawable(std::uint32_t drawable, const QRect& region,
                                                                PixelLayout layout) {
    xcb_connection_t* connection = connection_->get();
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    const int rows = rowsPer(stripBytes, region);
    const int strips = (region.height() + rows - 1) / rows;
    const auto stripHeight = [&](int strip) { return std::min(rows, region.height() - strip * rows); };
    std::vector<xcb_get_image_cookie_t> cookies;
    cookies.reserve(std::size_t(strips));
    const auto requestNext = [&] {
        const int strip = int(cookies.size());
        if (strip < strips)
            cookies.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(region.x()),
                                            int16_t(region.y() + strip * rows), uint16_t(region.width()),
                                            uint16_t(stripHeight(strip)), ~0u));
    };
    const auto discardFrom = [&](int strip) {
        for (; strip < int(cookies.size()); ++strip) xcb_discard_reply(connection, cookies[std::size_t(strip)].sequence);
    };
    for (int strip = 0; strip < stripsAhead; ++strip) requestNext();
    xcb_flush(connection);
    // Faulted in while the server reads the first strips.
    QImage image(region.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        discardFrom(0);
        return std::unexpected(GrabError::noImage);
    }
    faultIn(image.bits(), std::size_t(image.sizeInBytes()));
    for (int strip = 0; strip < strips; ++strip) {
        requestNext();
        xcb::WaitOutcome outcome;
        const auto reply =
            xcb::await<xcb_get_image_reply_t>(connection, cookies[std::size_t(strip)], deadline, outcome);
        const std::size_t pixels = std::size_t(region.width()) * std::size_t(stripHeight(strip));
        if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < pixels * 4) {
            discardFrom(strip + 1);
            return std::unexpected(reply ? GrabError::noImage : errorFor(outcome));
        }
        // 32-bit rows need no padding, so a strip's rows follow each other as in the image.
        convertPixels(reinterpret_cast<const quint32*>(xcb_get_image_data(reply.get())),
                      reinterpret_cast<quint32*>(image.scanLine(strip * rows)), pixels, layout);
    }
    return image;
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabWindow(std::uint32_t window, const QRect& frame) {
    QRect desktop;
    {
        const std::unique_lock lock = lockForGrab();
        waitUntilRestored();
        if (const auto failure = connect()) return std::unexpected(*failure);
        if (hasComposite_) {
            auto image = grabComposited(window);
            // After a timeout replies may still come; a fresh connection starts in step.
            if (!image && image.error() == GrabError::timedOut) disconnect();
            return image;
        }
        // Without Composite only the screen has the window's pixels: it comes to the front first.
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection_->get(), window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        if (xcb::sync(connection_->get(), xcb::deadlineFromNow()) == xcb::WaitOutcome::timedOut) {
            disconnect();
            return std::unexpected(GrabError::timedOut);
        }
        desktop = QRect(0, 0, connection_->screen().width_in_pixels, connection_->screen().height_in_pixels);
    }
    auto images = grab({frame & desktop});
    if (!images) return std::unexpected(images.error());
    return std::move(images->front());
}

std::expected<QImage, GrabError> XcbScreenGrabber::grabComposited(std::uint32_t window) {
    xcb_connection_t* connection = connection_->get();
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    const std::optional<xcb_window_t> frame = xcb::topLevelAncestor(connection, window, deadline);
    if (!frame) return std::unexpected(GrabError::noWindow);
    xcb::WaitOutcome outcome;
    const auto attributes = xcb::await<xcb_get_window_attributes_reply_t>(
        connection, xcb_get_window_attributes(connection, *frame), deadline, outcome);
    const auto geometry =
        xcb::await<xcb_get_geometry_reply_t>(connection, xcb_get_geometry(connection, *frame), deadline, outcome);
    if (outcome == xcb::WaitOutcome::timedOut) return std::unexpected(GrabError::timedOut);
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::unexpected(GrabError::noWindow);
    const std::optional<PixelLayout> layout = drawableLayout(xcb_get_setup(connection), geometry->depth);
    if (!layout) return std::unexpected(GrabError::unsupportedFormat);

    // A compositing manager keeps every frame's pixels off the screen already; otherwise the
    // frame is redirected for this grab alone, and the server keeps showing it as before.
    const bool redirects = !xcb::compositingManagerRuns(connection, deadline);
    if (redirects) xcb_composite_redirect_window(connection, *frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    const xcb_void_cookie_t named = xcb_composite_name_window_pixmap_checked(connection, *frame, pixmap);
    const auto finish = [&] {
        xcb_free_pixmap(connection, pixmap);
        if (redirects) xcb_composite_unredirect_window(connection, *frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(connection);
    };
    const xcb::WaitOutcome synced = xcb::sync(connection, deadline);
    if (synced != xcb::WaitOutcome::reply) {
        finish();
        return std::unexpected(synced == xcb::WaitOutcome::timedOut ? GrabError::timedOut : GrabError::noImage);
    }
    if (xcb::Reply<xcb_generic_error_t> error{xcb_request_check(connection, named)}) {
        finish();
        return std::unexpected(GrabError::noWindow);
    }
    // Inside the frame's X border, which no manager draws.
    const QRect inside(geometry->border_width, geometry->border_width, geometry->width, geometry->height);
    if (redirects) std::this_thread::sleep_for(std::chrono::milliseconds(windowSettleMilliseconds));
    auto image = grabDrawable(pixmap, inside, *layout);
    // A freshly redirected window shows what covered it until its client repaints the parts
    // that were hidden; the server asks for that at once, and clients answer within a few frames.
    for (int look = 0; redirects && image && look < windowSettleLooks; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(windowSettleMilliseconds));
        auto next = grabDrawable(pixmap, inside, *layout);
        if (!next) {
            image = std::move(next);
            break;
        }
        const bool settled = *next == *image;
        image = std::move(next);
        if (settled) break;
    }
    finish();
    return image;
}

} // namespace zentrope::platform
