#pragma once

#include "CaptureError.h"
#include "ImageRef.h"
#include "ScrollingFrameFingerprint.h"

#include <expected>
#include <optional>
#include <vector>

namespace zentrope {

// Turns the frames of a scrolling capture into one tall image. Each new frame is matched
// against the last accepted one to find how far the content moved, and kept only where the rows
// both show agree row for row; only the rows that scrolled into view are kept, and rows that
// stay put at the view's bottom edge (a border, a scroll arrow) are cut from every frame. For web content a band that stays at the bottom of the viewport while the
// content moves (a sticky footer, a cookie bar) is kept once, at the end. Frames are held by
// reference; pixels are copied once, when the image is made.
class ScrollingCaptureStitcher {
public:
    struct AppendResult {
        enum class Kind { appended, limitReached, contentEnd };
        Kind kind = Kind::contentEnd;
        // Rows the content moved; 0 for contentEnd and for a limit reached without a frame.
        int displacement = 0;

        static AppendResult appended(int rows) { return {Kind::appended, rows}; }
        static AppendResult limitReached(int rows) { return {Kind::limitReached, rows}; }
        static AppendResult contentEnd() { return {Kind::contentEnd, 0}; }
        friend bool operator==(const AppendResult&, const AppendResult&) = default;
    };

    // Fails with "Zentrope could not read the scrolling capture frame." for an empty frame or a
    // maximum height of 0.
    static std::expected<ScrollingCaptureStitcher, CaptureError> make(ImageRef firstFrame, int maximumHeight,
                                                                      bool isWebContent = false);

    // Adds a frame taken after a scroll. `expectedDisplacement` is a measured movement in pixels
    // (trusted for web content), `requestedDisplacement` the movement asked for (checked against
    // the frames before use). A failure leaves the stitcher unchanged, so another frame may follow.
    std::expected<AppendResult, CaptureError> append(ImageRef frame, std::optional<int> expectedDisplacement,
                                                     std::optional<int> requestedDisplacement);

    // The stitched image (premultiplied RGBA); none when the bitmap cannot be made.
    std::optional<QImage> makeImage() const;

    int height() const { return height_; }
    // Whether any frame after the first moved the content.
    bool hasScrolled() const { return !steps_.empty(); }
    bool isAtLimit() const { return height_ >= maximumHeight_; }
    int maximumHeight() const { return maximumHeight_; }
    bool isWebContent() const { return isWebContent_; }
    std::optional<int> overlayTop() const { return overlayTop_; }

    // Whether two frames differ visibly (compared through their fingerprints).
    static bool framesDiffer(const QImage& a, const QImage& b);

private:
    struct Step {
        ImageRef image;
        int displacement = 0;
        int added = 0;
    };
    struct Slice {
        const QImage* image = nullptr;
        int sourceTop = 0;
        int height = 0;
    };

    ScrollingCaptureStitcher(ImageRef firstFrame, int maximumHeight, bool isWebContent,
                             ScrollingFrameFingerprint fingerprint);
    // The bands of frames, top to bottom, that make the result.
    std::vector<Slice> slices() const;
    // Finds the rows at the view's bottom edge that stayed put in the first step.
    void cutFixedBottom(const ScrollingFrameFingerprint& next, int displacement);
    // Rows kept between the last frame's bottom and any hint: a hint closer to the bottom edge
    // than this leaves too little overlap to trust.
    int hintMargin() const { return frameHeight_ <= 479 ? 24 : frameHeight_ / 20; }

    bool isWebContent_;
    int maximumHeight_;
    int width_;
    int frameHeight_;
    ImageRef firstFrame_;
    std::vector<Step> steps_;
    ScrollingFrameFingerprint previousFingerprint_;
    std::optional<int> overlayTop_;
    // Rows at the bottom of every frame that are not part of the moving content.
    int fixedBottom_ = 0;
    int height_;
};

} // namespace zentrope
