#pragma once

#include "ScreenStream.h"

#include <QRegion>

#include <memory>
#include <optional>

namespace zentrope::platform {

namespace xcb {
class Connection;
}
class OwnWindowCover;
class OwnWindowHiding;

// The region grabbed through MIT-SHM into one shared segment that every frame reuses, so the
// server writes each frame once and the encoder reads it from there. XDamage tells whether
// anything in the region was drawn since the last frame and XFixes gives the pointer's image,
// which is blended in; with neither, a tick is an idle frame and nothing is grabbed. RandR
// tells when the desktop changes size. Servers without MIT-SHM are read with GetImage.
//
// Zentrope's own windows stay out of every frame: they leave the screen when the stream opens
// and come back, each as it was, when it ends (see OwnWindowHiding); those that come onto the
// screen meanwhile stay for the person to use, and the frames show the last pixels taken before
// where they lie (see OwnWindowCover). So frames are taken into two buffers in turn, the one
// before always clean: the pointer drawn into a frame is taken out again before the next.
class XcbScreenStream final : public ScreenStream {
public:
    XcbScreenStream();
    ~XcbScreenStream() override;

    std::expected<void, StreamError> open(const QRect& region) override;
    std::expected<StreamFrame, StreamError> next() override;

private:
    class Segment;
    struct Cursor;
    // Takes our windows off the screen and waits until the screen shows what lay under them.
    std::expected<void, StreamError> hideOwnWindows();
    // Sleeps until the next slot of the frame clock is due, unless it is due already; its time.
    std::chrono::nanoseconds waitForSlot();
    // Asks where the pointer is and how it looks.
    void readCursor();
    // Reads pending events; false when the desktop no longer holds the region.
    bool readEvents(bool& damaged);
    std::expected<void, StreamError> grab();
    std::uint8_t* pixels(int buffer) const;
    // Takes the parts where windows of ours showed from the frame before.
    void cover(const QRegion& covered);
    void drawCursor(const QRegion& covered);
    void eraseCursor();

    std::unique_ptr<xcb::Connection> connection_;
    std::unique_ptr<OwnWindowHiding> hiding_;
    std::unique_ptr<OwnWindowCover> cover_;
    std::unique_ptr<Segment> segments_[2];
    int current_ = 0; // the buffer of the last frame
    bool hasPrevious_ = false;
    // Something was covered in the last frame: the next is taken whether or not anything else
    // changed, so that what a window of ours left shows as soon as it is drawn.
    bool coveredLast_ = false;
    bool damagedSinceGrab_ = false;
    std::unique_ptr<Cursor> cursor_;
    QRect region_;
    std::uint32_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    std::uint8_t randrEvent_ = 0;
    bool hasDamage_ = false;
    bool hasRandr_ = false;
    bool first_ = true;
    std::chrono::nanoseconds nextSlot_{};
    std::unique_ptr<std::uint8_t[]> plain_[2]; // the pixels when the server cannot share memory
};

} // namespace zentrope::platform
