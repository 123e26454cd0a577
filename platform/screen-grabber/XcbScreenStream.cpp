/*
 * Delivers a region of the X desktop as a clock-paced series of frames, for a caller that runs
 * open() once and then next() in a loop. open() checks the format and the region, sets up the
 * buffers and change reports, takes our windows off the screen and starts the clock last. next()
 * waits for its slot, reads the pointer and pending events, and either answers idle or grabs into
 * the other of two buffers. Covered parts are then filled from the buffer before and the pointer
 * is blended in last, so that it can be taken out again before that buffer serves as the source.
 */
#include "XcbScreenStream.h"

#include "ExposureWatch.h"
#include "OwnWindowCover.h"
#include "OwnWindowHiding.h"
#include "XcbConnection.h"
#include "XcbScreenGrabber.h"

#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace zentrope::platform {

namespace {

// Whole nanoseconds: at 30 frames a second this is 33,333,333, so 30 slots fall just 10 ns short
// of a second.
constexpr std::chrono::nanoseconds tick{1'000'000'000 / ScreenStream::framesPerSecond};

// The clock that sleepUntil() waits on too, so that slots and frame times compare directly and
// setting the wall clock moves neither.
std::chrono::nanoseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Takes a moment rather than a duration: a sleep that a signal cuts short goes on towards the same
// moment, with no drift. clock_nanosleep returns its error number instead of setting errno, hence
// the comparison with the result.
void sleepUntil(std::chrono::nanoseconds time) {
    timespec until{};
    until.tv_sec = time_t(time.count() / 1'000'000'000);
    until.tv_nsec = long(time.count() % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// 32 bits a pixel for the 24-bit root, least significant byte first: BGRA in memory.
bool hasReadableFormat(const xcb::Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || connection.screen().root_depth != 24) return false;
    // Depth says nothing about padding: a server may pack 24-bit pixels into 3 bytes, and every
    // offset here counts 4 bytes a pixel.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24) return it.data->bits_per_pixel == 32;
    return false;
}

// The reply belongs to xcb's own cache for the connection, so it must not be freed or put into an
// xcb::Reply.
bool extensionPresent(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

} // namespace

// The source rectangle is in points from the display's own corner, the result in pixels of the
// whole desktop. A display without a size in points counts as scale 1, which avoids dividing by
// zero.
QRect ScreenStream::pixelRegion(const ScreenInfo& display, const Rect& sourceRect) {
    const double scaleX = display.frame.width() > 0 ? display.pixelFrame.width() / display.frame.width() : 1;
    const double scaleY = display.frame.height() > 0 ? display.pixelFrame.height() / display.frame.height() : 1;
    // Edges round outwards so that partly touched pixels are included: at scale 2, 0.3 to 1.0
    // becomes 0.6 to 2.0 and so pixels 0 and 1. The small tolerance keeps a product such as
    // 20.0000000001 from taking in one more pixel.
    const int left = int(std::floor(sourceRect.minX() * scaleX + 1e-6));
    const int top = int(std::floor(sourceRect.minY() * scaleY + 1e-6));
    const int right = int(std::ceil(sourceRect.maxX() * scaleX - 1e-6));
    const int bottom = int(std::ceil(sourceRect.maxY() * scaleY - 1e-6));
    // QRect's two corners are both inside it, hence one less than the exclusive right and bottom
    // edges.
    const QRect local(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // Moved first, then clipped, as pixelFrame is in desktop pixels. With a 1600 pixel wide
    // display at x 1600, local columns 1400 to 1999 become 3000 to 3599 and are cut at 3199, which
    // leaves 200.
    return local.translated(display.pixelFrame.topLeft()).intersected(display.pixelFrame);
}

std::unique_ptr<ScreenStream> ScreenStream::make() { return std::make_unique<XcbScreenStream>(); }

// One System V segment for the stream's life, private to this user, attached here and on the
// server; removed as soon as both are attached so that it cannot outlive them.
class XcbScreenStream::Segment {
public:
    // A failure at any step leaves address_ null, which isAttached() reports; nothing is thrown,
    // and the caller decides what to use instead.
    Segment(xcb_connection_t* connection, std::size_t size) : connection_(connection) {
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id == -1) return;
        void* address = shmat(id, nullptr, 0);
        // shmat signals failure with the address -1, not with null.
        if (address != reinterpret_cast<void*>(-1)) {
            const xcb_shm_seg_t segment = xcb_generate_id(connection);
            // The checked form lets the next line wait for the server's answer. Without it a
            // refusal would arrive later as a stray error, and the segment could be removed before
            // the server had attached it.
            const xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection, segment, std::uint32_t(id), 0);
            if (xcb::Reply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)}; !error) {
                serverSegment_ = segment;
                address_ = static_cast<std::uint8_t*>(address);
            } else {
                shmdt(address);
            }
        }
        // Reached whether or not the attaching worked. Removal only marks the segment: its memory
        // lasts until the last side detaches.
        shmctl(id, IPC_RMID, nullptr);
    }
    // Sends a request on the connection, so a segment has to be destroyed while the connection is
    // still open.
    ~Segment() {
        if (serverSegment_) {
            xcb_shm_detach(connection_, serverSegment_);
            xcb_flush(connection_);
        }
        if (address_) shmdt(address_);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    bool isAttached() const { return address_ != nullptr; }
    std::uint8_t* data() const { return address_; }
    xcb_shm_seg_t serverSegment() const { return serverSegment_; }

private:
    xcb_connection_t* connection_;
    std::uint8_t* address_ = nullptr;
    xcb_shm_seg_t serverSegment_ = 0;
};

// The pointer's image (premultiplied ARGB) as XFixes last gave it, and where it was; and the
// frame's pixels it was last drawn over.
struct XcbScreenStream::Cursor {
    // XFixes gives each cursor image a serial; while it stays the same, the pixels held here are
    // still right.
    std::uint32_t serial = 0;
    QPoint hotSpot;
    QSize size;
    std::vector<std::uint32_t> pixels;
    // The hot spot in desktop pixels; empty when the last request brought no image, and then no
    // pointer is drawn.
    std::optional<QPoint> position;
    bool moved = true;
    QRect drawn; // frame pixels; empty when it is not drawn
    // The rows of drawn, packed one after another without the frame's stride.
    std::vector<std::uint32_t> under;
};

XcbScreenStream::XcbScreenStream() : cursor_(std::make_unique<Cursor>()) {}

XcbScreenStream::~XcbScreenStream() {
    // Nothing grabs any more, and no later grab waits for the windows: the main thread puts them
    // back when it gets to it, which may be after this thread has moved on.
    if (hiding_) hiding_->restore(std::chrono::milliseconds(0));
    hiding_.reset();
    if (connection_ && hasDamage_) xcb_damage_destroy(connection_->get(), damage_);
    // The segments detach through the connection, so they go before it is closed.
    for (auto& segment : segments_) segment.reset();
    connection_.reset();
}

std::expected<void, StreamError> XcbScreenStream::open(const QRect& region) {
    connection_ = xcb::Connection::open();
    if (!connection_) return std::unexpected(StreamError::connectionFailed);
    xcb_connection_t* connection = connection_->get();
    if (!hasReadableFormat(*connection_)) return std::unexpected(StreamError::unsupportedFormat);
    const QRect desktop(0, 0, connection_->screen().width_in_pixels, connection_->screen().height_in_pixels);
    // The server refuses to read an image that reaches beyond the root window, so a region partly
    // outside is turned down here rather than at each grab.
    if (region.isEmpty() || !desktop.contains(region)) return std::unexpected(StreamError::outsideDesktop);
    region_ = region;

    // Widened before multiplying, so that the product is not computed in int. A 1920 by 1080
    // region takes 8,294,400 bytes.
    const std::size_t bytes = std::size_t(region.width()) * region.height() * 4;
    if (extensionPresent(connection, &xcb_shm_id)) {
        for (auto& segment : segments_) segment = std::make_unique<Segment>(connection, bytes);
        // Both or neither: if one segment fails, the other is given up too and both buffers become
        // plain memory.
        if (!segments_[0]->isAttached() || !segments_[1]->isAttached())
            for (auto& segment : segments_) segment.reset();
    }
    if (!segments_[0])
        for (auto& plain : plain_) plain = std::make_unique<std::uint8_t[]>(bytes);

    if (extensionPresent(connection, &xcb_damage_id)) {
        // The extension wants its version agreed before its other requests. The damage object is
        // created only when the server has answered.
        xcb::Reply<xcb_damage_query_version_reply_t> version{
            xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr)};
        if (version) {
            damage_ = xcb_generate_id(connection);
            xcb_damage_create(connection, damage_, connection_->root(), XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
            // Extension events are numbered from a base the server assigns, so the type to compare
            // with is known only at run time.
            damageEvent_ = xcb_get_extension_data(connection, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
            hasDamage_ = true;
        }
    }
    if (extensionPresent(connection, &xcb_xfixes_id)) {
        // Asked for the sake of the asking: XFixes expects a client to state its version before it
        // uses the other requests. The reply is only received and freed.
        xcb::Reply<xcb_xfixes_query_version_reply_t> version{
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr)};
    }
    if (extensionPresent(connection, &xcb_randr_id)) {
        xcb_randr_select_input(connection, connection_->root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        randrEvent_ = xcb_get_extension_data(connection, &xcb_randr_id)->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
        hasRandr_ = true;
    }
    xcb_flush(connection);
    if (auto hidden = hideOwnWindows(); !hidden) return hidden;
    // Built after the windows have been hidden, as it takes what hiding_ found out about the
    // compositor and the frames.
    cover_ = std::make_unique<OwnWindowCover>(connection, connection_->root(), region_, hiding_->compositorRuns(),
                                              hiding_->transparentFrames());
    cover_->start();
    first_ = true;
    hasPrevious_ = false;
    // Set last, so that the time spent hiding windows and waiting for redraws uses up no slots:
    // the first one is due at once.
    nextSlot_ = monotonicNow();
    return {};
}

std::expected<void, StreamError> XcbScreenStream::hideOwnWindows() {
    // Watched from before the windows leave, and gone (with every event it read) before the
    // frames' own watches start, as a still's grab does.
    ExposureWatch watch(connection_->get(), connection_->root());
    hiding_ = std::make_unique<OwnWindowHiding>(connection_->get(), region_);
    // A main thread that does not answer would leave our windows in every frame.
    if (!hiding_->hide(xcb::serverTimeout)) return std::unexpected(StreamError::noImage);
    // Waits only if windows really left and had lain over the region; otherwise nothing in the
    // recording needs to be redrawn.
    if (const QRegion uncovered = hiding_->vacatedRegion() & region_; hiding_->hidWindows() && !uncovered.isEmpty())
        watch.waitUntilRedrawn(uncovered, std::chrono::milliseconds(XcbScreenGrabber::redrawnQuietMilliseconds),
                               std::chrono::milliseconds(XcbScreenGrabber::redrawLimitMilliseconds));
    return {};
}

// Every slot of the clock gets its frame: one taken late is taken at once, and the slot after
// it keeps its own moment, so that a late tick costs the video no frame.
std::chrono::nanoseconds XcbScreenStream::waitForSlot() {
    const std::chrono::nanoseconds due = nextSlot_;
    // Counted from the planned moment, not from now. After a 300 ms hold-up the slots that passed
    // meanwhile, about eight, are each returned without sleeping until the clock has caught up.
    nextSlot_ += tick;
    if (due > monotonicNow()) sleepUntil(due);
    return due;
}

// Only ever sets damaged to true and never clears it, so the caller chooses the starting value. It
// takes what has already arrived and does not block.
bool XcbScreenStream::readEvents(bool& damaged) {
    xcb_connection_t* connection = connection_->get();
    while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        // The top bit marks events that another client sent with SendEvent; without the mask those
        // would match no type.
        const std::uint8_t type = event->response_type & 0x7f;
        if (hasDamage_ && type == damageEvent_) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
            // Damage is watched on the root window, so the area is in desktop pixels like region_.
            const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            if (area.intersects(region_)) damaged = true;
        } else if (cover_ && type >= XCB_CREATE_NOTIFY && type <= XCB_CIRCULATE_REQUEST) {
            // The range tested covers the core window events, from creation to restacking, which
            // tell the cover where windows lie.
            cover_->handle(event.get());
        } else if (hasRandr_ && type == randrEvent_) {
            const auto* change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event.get());
            const bool rotated = change->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
            // The event gives the size before rotation: 1920 by 1080 turned by 90 degrees is a
            // desktop 1080 wide and 1920 high.
            const QRect desktop(0, 0, rotated ? change->height : change->width, rotated ? change->width : change->height);
            if (!desktop.contains(region_)) return false;
        }
    }
    // Empties the collected damage. At this report level the server sends an event only when the
    // bounding box grows, so without this a second change at the same place would go unreported.
    if (hasDamage_) xcb_damage_subtract(connection, damage_, XCB_NONE, XCB_NONE);
    return true;
}

void XcbScreenStream::readCursor() {
    xcb_connection_t* connection = connection_->get();
    xcb::Reply<xcb_xfixes_get_cursor_image_reply_t> image{
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr)};
    Cursor& cursor = *cursor_;
    if (image) {
        const QPoint position(image->x, image->y);
        // An empty position differs from any point, so a pointer that appears for the first time
        // counts as moved. A new image at the same place counts too, as for an animated cursor.
        cursor.moved = cursor.position != position || cursor.serial != image->cursor_serial;
        cursor.position = position;
        // The pixels are copied only when the image changed; mere movement keeps the copy.
        if (cursor.serial != image->cursor_serial || cursor.pixels.empty()) {
            cursor.serial = image->cursor_serial;
            cursor.hotSpot = QPoint(image->xhot, image->yhot);
            cursor.size = QSize(image->width, image->height);
            const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
            cursor.pixels.assign(pixels, pixels + std::size_t(image->width) * image->height);
        }
    } else {
        cursor.moved = false;
        cursor.position.reset();
    }
}

std::expected<StreamFrame, StreamError> XcbScreenStream::next() {
    if (!connection_) return std::unexpected(StreamError::connectionFailed);
    const std::chrono::nanoseconds due = waitForSlot();
    if (connection_->hasError()) return std::unexpected(StreamError::connectionFailed);
    // The pointer's round trip first: every change drawn before its reply has been reported by
    // then, so that a change drawn just before the slot is not taken for an idle one.
    readCursor();
    // Starts out true when there is no damage report to rely on, when something changed during the
    // last grab, or when the last frame had covered parts. In those cases the slot cannot be idle.
    bool damaged = !hasDamage_ || damagedSinceGrab_ || coveredLast_;
    damagedSinceGrab_ = false;
    if (!readEvents(damaged)) return std::unexpected(StreamError::displayGone);
    const Cursor& cursor = *cursor_;

    StreamFrame frame;
    frame.time = monotonicNow();
    // Taken when the next slot was due already: the screen's look at its own moment is gone.
    frame.late = frame.time - due >= tick;
    // The first frame is never idle, as the caller has no earlier one to repeat. An idle frame
    // carries a time but no pixels, and leaves both buffers and the drawn pointer as they are.
    if (!first_ && !damaged && !cursor.moved) {
        frame.status = StreamFrame::Status::idle;
        return frame;
    }
    first_ = false;
    // Must come before the switch: current_ still names the last frame, which has to be free of
    // the pointer before cover() copies from it.
    eraseCursor();
    current_ ^= 1;
    if (auto grabbed = grab(); !grabbed) return std::unexpected(grabbed.error());
    // Every change made before the grab has come in by the time its reply has.
    if (!readEvents(damagedSinceGrab_)) return std::unexpected(StreamError::displayGone);
    // Asked after the events have been read, so that windows which moved before the grab's reply
    // are accounted for.
    const QRegion covered = cover_ ? cover_->takeCovered() : QRegion();
    cover(covered);
    coveredLast_ = !covered.isEmpty();
    hasPrevious_ = true;
    // Comes after cover(), so that the pixels saved under the pointer are the ones the finished
    // frame should have there.
    drawCursor(covered);
    // These point into the stream's own buffer. The caller must be done with them before calling
    // next() again, which may change them.
    frame.pixels = pixels(current_);
    frame.stride = region_.width() * 4;
    frame.size = region_.size();
    return frame;
}

// Fills the current buffer, and waits for the server no longer than the deadline allows. A request
// the server refused is reported as a lost display, other failures as a missing image.
std::expected<void, StreamError> XcbScreenStream::grab() {
    xcb_connection_t* connection = connection_->get();
    xcb::WaitOutcome outcome;
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    if (const auto& segment = segments_[current_]) {
        // The reply holds no pixels: once it arrives, the server has already written them at the
        // start of the segment.
        const auto reply = xcb::await<xcb_shm_get_image_reply_t>(
            connection,
            xcb_shm_get_image(connection, connection_->root(), std::int16_t(region_.x()), std::int16_t(region_.y()),
                              std::uint16_t(region_.width()), std::uint16_t(region_.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment->serverSegment(), 0),
            deadline, outcome);
        if (!reply) return std::unexpected(outcome == xcb::WaitOutcome::failed ? StreamError::displayGone : StreamError::noImage);
        return {};
    }
    const auto reply = xcb::await<xcb_get_image_reply_t>(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root(), std::int16_t(region_.x()),
                      std::int16_t(region_.y()), std::uint16_t(region_.width()), std::uint16_t(region_.height()), ~0u),
        deadline, outcome);
    const std::size_t bytes = std::size_t(region_.width()) * region_.height() * 4;
    // The length is checked before copying, as a shorter reply would make the copy read past its
    // end.
    if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < bytes)
        return std::unexpected(outcome == xcb::WaitOutcome::failed ? StreamError::displayGone : StreamError::noImage);
    std::memcpy(plain_[current_].get(), xcb_get_image_data(reply.get()), bytes);
    return {};
}

std::uint8_t* XcbScreenStream::pixels(int buffer) const {
    return segments_[buffer] ? segments_[buffer]->data() : plain_[buffer].get();
}

void XcbScreenStream::cover(const QRegion& covered) {
    // The covered rectangles count from the region's corner, so they serve as buffer offsets
    // directly. In a region 64 wide, a row is 256 bytes and the pixel at 10, 2 starts at byte 552.
    std::uint8_t* target = pixels(current_);
    // The buffer before had its own covered parts filled the same way, so the last pixels seen
    // there pass on from frame to frame for as long as a window stays.
    const std::uint8_t* previous = pixels(current_ ^ 1);
    const std::size_t stride = std::size_t(region_.width()) * 4;
    for (const QRect& rect : covered) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::uint8_t* row = target + std::size_t(y) * stride + std::size_t(rect.left()) * 4;
            // Before any frame there is nothing clean to show: black, rather than our window.
            if (hasPrevious_)
                std::memcpy(row, previous + std::size_t(y) * stride + std::size_t(rect.left()) * 4, std::size_t(rect.width()) * 4);
            else
                std::memset(row, 0, std::size_t(rect.width()) * 4);
        }
    }
}

// Puts back the pixels the pointer was drawn over, so that the frame is clean for the next one.
void XcbScreenStream::eraseCursor() {
    Cursor& cursor = *cursor_;
    if (cursor.drawn.isEmpty()) return;
    std::uint8_t* target = pixels(current_);
    const std::uint32_t* saved = cursor.under.data();
    for (int y = cursor.drawn.top(); y <= cursor.drawn.bottom(); ++y, saved += cursor.drawn.width())
        std::memcpy(target + (std::size_t(y) * region_.width() + std::size_t(cursor.drawn.left())) * 4, saved,
                    std::size_t(cursor.drawn.width()) * 4);
    // Marks the saved pixels as used, so that they are not put back over a later grab if no
    // pointer is drawn meanwhile.
    cursor.drawn = QRect();
}

// Blends the premultiplied pointer image over the frame where it lies, unless it lies over a
// window of ours: what it does there is no part of the recording.
void XcbScreenStream::drawCursor(const QRegion& covered) {
    Cursor& cursor = *cursor_;
    // The hot spot alone decides: a pointer aimed beside a window of ours is drawn whole, even
    // where its image reaches over the covered part.
    if (!cursor.position || cursor.pixels.empty() || covered.contains(*cursor.position - region_.topLeft())) return;
    std::uint8_t* frame = pixels(current_);
    // May be negative. With the pointer at 105, a hot spot of 8 and a region starting at 100, the
    // image begins at -3, so its first three columns are cut off and frame column 0 takes image
    // column 3.
    const QPoint origin = *cursor.position - cursor.hotSpot - region_.topLeft();
    const QRect visible = QRect(origin, cursor.size).intersected(QRect(QPoint(0, 0), region_.size()));
    cursor.drawn = visible;
    // A pointer entirely outside leaves an empty rectangle, so nothing is saved and the loop below
    // does not run.
    cursor.under.resize(std::size_t(std::max(0, visible.width() * visible.height())));
    std::uint32_t* saved = cursor.under.data();
    for (int y = visible.top(); y <= visible.bottom(); ++y, saved += visible.width()) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame + std::size_t(y) * region_.width() * 4);
        // The whole row is saved before any of it is blended, transparent pixels included, so that
        // erasing can copy full rows.
        std::memcpy(saved, row + visible.left(), std::size_t(visible.width()) * 4);
        const std::uint32_t* source = &cursor.pixels[std::size_t(y - origin.y()) * cursor.size.width()];
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const std::uint32_t over = source[x - origin.x()];
            const std::uint32_t alpha = over >> 24;
            if (alpha == 0) continue;
            const std::uint32_t under = row[x];
            std::uint32_t blended = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // The pointer's channel is already multiplied by its alpha, so only the frame's is
                // scaled; 127 makes the division round to nearest. Pointer 64 at alpha 128 over
                // 200 gives 64 + (200 * 127 + 127) / 255 = 164.
                const std::uint32_t channel =
                    ((over >> shift) & 0xff) + (((under >> shift) & 0xff) * (255 - alpha) + 127) / 255;
                // Capped because a channel larger than its alpha could push the sum over 255 and
                // spill into the next colour.
                blended |= std::min<std::uint32_t>(channel, 255) << shift;
            }
            row[x] = blended | 0xff000000u;
        }
    }
}

} // namespace zentrope::platform
