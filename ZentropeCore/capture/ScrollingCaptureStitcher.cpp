#include "ScrollingCaptureStitcher.h"

#include "ZentropeLocalisation.h"

#include <algorithm>
#include <cstring>

namespace zentrope {

namespace {

CaptureError unreadableFrame() { return CaptureError::unavailable(L("Zentrope could not read the scrolling capture frame.")); }

CaptureError resizedViewport() {
    return CaptureError::unavailable(
        L("The scrolling viewport changed size during capture. The partial capture was discarded."));
}

CaptureError unmatchedFrames() {
    return CaptureError::unavailable(
        L("Zentrope could not match the scrolling frames. Custom canvases, video, and animated content are not supported."));
}

bool isUsable(int hint, int frameHeight, int margin) { return hint > 0 && hint <= frameHeight - margin; }

} // namespace

ScrollingCaptureStitcher::ScrollingCaptureStitcher(ImageRef firstFrame, int maximumHeight, bool isWebContent,
                                                   ScrollingFrameFingerprint fingerprint)
    : isWebContent_(isWebContent), maximumHeight_(maximumHeight), width_(firstFrame->width()),
      frameHeight_(firstFrame->height()), firstFrame_(std::move(firstFrame)),
      previousFingerprint_(std::move(fingerprint)), height_(std::min(maximumHeight_, frameHeight_)) {}

std::expected<ScrollingCaptureStitcher, CaptureError> ScrollingCaptureStitcher::make(ImageRef firstFrame,
                                                                                     int maximumHeight,
                                                                                     bool isWebContent) {
    if (!firstFrame || firstFrame->width() <= 0 || firstFrame->height() <= 0 || maximumHeight <= 0) {
        return std::unexpected(unreadableFrame());
    }
    auto fingerprint = ScrollingFrameFingerprint::make(*firstFrame);
    if (!fingerprint) return std::unexpected(unreadableFrame());
    return ScrollingCaptureStitcher(std::move(firstFrame), maximumHeight, isWebContent, std::move(*fingerprint));
}

std::expected<ScrollingCaptureStitcher::AppendResult, CaptureError>
ScrollingCaptureStitcher::append(ImageRef frame, std::optional<int> expectedDisplacement,
                                 std::optional<int> requestedDisplacement) {
    if (isAtLimit()) return AppendResult::limitReached(0);
    if (!frame || frame->width() != width_ || frame->height() != frameHeight_) return std::unexpected(resizedViewport());
    auto fingerprint = ScrollingFrameFingerprint::make(*frame);
    if (!fingerprint) return std::unexpected(resizedViewport());

    const int margin = hintMargin();
    // A seam is made only where the frames' shared rows agree row for row: a hint or a match
    // from look-alike lines that does not is no seam, and nothing is delivered from it.
    const auto isSeam = [&](int rows) { return previousFingerprint_.matchesRowForRow(*fingerprint, rows); };
    std::optional<int> rows;
    if (isWebContent_ && expectedDisplacement && isUsable(*expectedDisplacement, frameHeight_, margin) &&
        isSeam(*expectedDisplacement)) {
        rows = expectedDisplacement;
    } else if (*fingerprint == previousFingerprint_) {
        return AppendResult::contentEnd();
    } else if (isWebContent_ && requestedDisplacement && isUsable(*requestedDisplacement, frameHeight_, margin) &&
               previousFingerprint_.isConsistent(*fingerprint, *requestedDisplacement) && isSeam(*requestedDisplacement)) {
        rows = requestedDisplacement;
    } else {
        rows = previousFingerprint_.displacement(*fingerprint, expectedDisplacement);
        // A hint may steer the match onto a look-alike place; the frames alone may still tell.
        if (rows && *rows > 0 && !isSeam(*rows) && expectedDisplacement)
            rows = previousFingerprint_.displacement(*fingerprint, std::nullopt);
        if (!rows) return std::unexpected(unmatchedFrames());
        if (*rows <= 0) return AppendResult::contentEnd();
        if (!isSeam(*rows)) return std::unexpected(unmatchedFrames());
    }

    const int displacement = *rows;
    if (steps_.empty()) cutFixedBottom(*fingerprint, displacement);
    if (isWebContent_) {
        if (auto top = previousFingerprint_.fixedOverlayTop(*fingerprint, displacement)) {
            overlayTop_ = overlayTop_ ? std::min(*overlayTop_, *top) : *top;
        }
    }
    const int added = std::min(maximumHeight_ - height_, displacement);
    steps_.push_back({std::move(frame), displacement, added});
    height_ += added;
    previousFingerprint_ = std::move(*fingerprint);
    return isAtLimit() ? AppendResult::limitReached(displacement) : AppendResult::appended(displacement);
}

void ScrollingCaptureStitcher::cutFixedBottom(const ScrollingFrameFingerprint& next, int displacement) {
    // A border, scroll arrow or margin that stays at the view's bottom while the content moves
    // would end every step's rows and run through the text at each seam: it is cut from every
    // frame, which keeps the rows that move. The first frame's top is kept once, so the top
    // needs no cut. Web content keeps its sticky bottom band once, at the end, instead.
    if (isWebContent_) return;
    const int room = std::max(0, (frameHeight_ - displacement - hintMargin()) / 2);
    fixedBottom_ = previousFingerprint_.fixedBottomRows(next, std::min(frameHeight_ / 8, room));
    height_ = std::min(maximumHeight_, frameHeight_ - fixedBottom_);
}

std::vector<ScrollingCaptureStitcher::Slice> ScrollingCaptureStitcher::slices() const {
    const int h = frameHeight_;
    const int bottom = h - fixedBottom_;
    int cut = bottom;
    if (overlayTop_) {
        cut = std::min(bottom, *overlayTop_);
        // A band that would leave too little of a step above it is no band at all.
        const bool tooTall = std::any_of(steps_.begin(), steps_.end(),
                                         [&](const Step& step) { return *overlayTop_ - step.displacement < h / 6; });
        if (tooTall) cut = bottom;
    }
    std::vector<Slice> result;
    result.push_back({firstFrame_.get(), 0, std::min(maximumHeight_, cut)});
    for (const Step& step : steps_) result.push_back({step.image.get(), cut - step.displacement, step.added});
    if (steps_.empty()) return result;
    const Step& last = steps_.back();
    if (last.added != last.displacement) return result;
    // The last frame ends the image whole: a sticky band of web content, or the view's fixed
    // bottom edge, with whatever of the content's end stands behind it, once.
    const int edge = std::min(h - bottom, std::max(0, maximumHeight_ - height_));
    if (cut < h) result.push_back({last.image.get(), cut, bottom - cut + edge});
    return result;
}

std::optional<QImage> ScrollingCaptureStitcher::makeImage() const {
    const std::vector<Slice> parts = slices();
    int total = 0;
    for (const Slice& slice : parts) total += std::max(0, slice.height);
    if (total <= 0) return std::nullopt;

    // Rows are copied as they are into a bitmap of the frames' own format, then converted in place.
    const QImage::Format frameFormat = firstFrame_->depth() == 32 ? firstFrame_->format() : QImage::Format_RGBA8888_Premultiplied;
    QImage result(width_, total, frameFormat);
    if (result.isNull()) return std::nullopt;
    const qsizetype rowBytes = qsizetype(width_) * 4;
    int top = 0;
    for (const Slice& slice : parts) {
        if (slice.height <= 0) continue;
        const QImage* source = slice.image;
        QImage converted;
        int sourceTop = slice.sourceTop;
        if (source->format() != frameFormat) {
            converted = source->copy(0, sourceTop, width_, slice.height).convertToFormat(frameFormat);
            source = &converted;
            sourceTop = 0;
        }
        for (int row = 0; row < slice.height; ++row) {
            std::memcpy(result.scanLine(top + row), source->constScanLine(sourceTop + row), rowBytes);
        }
        top += slice.height;
    }
    if (result.format() != QImage::Format_RGBA8888_Premultiplied) result.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return result;
}

bool ScrollingCaptureStitcher::framesDiffer(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return true;
    const auto first = ScrollingFrameFingerprint::make(a);
    const auto second = ScrollingFrameFingerprint::make(b);
    if (!first || !second) return true;
    return first->differsFrom(*second);
}

} // namespace zentrope
