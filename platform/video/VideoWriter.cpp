#include "VideoWriter.h"

#include "VideoModule.h"

namespace zentrope::platform {

namespace {

// Stands in for the encoder when the video module cannot be loaded: opening fails with the
// reason, so a recording ends before it starts instead of losing what was recorded.
class UnavailableVideoWriter final : public VideoWriter {
public:
    explicit UnavailableVideoWriter(QString reason) : reason_(std::move(reason)) {}
    std::expected<void, VideoError> open(const QString&, QSize) override { return failure(); }
    std::expected<Appended, VideoError> append(const uchar*, int, QSize, std::chrono::nanoseconds) override {
        return failure();
    }
    std::expected<Appended, VideoError> repeatLast(std::chrono::nanoseconds, bool) override { return failure(); }
    std::expected<void, VideoError> finish(std::chrono::nanoseconds) override { return failure(); }
    void cancel() override {}

private:
    std::unexpected<VideoError> failure() const { return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, reason_}); }
    QString reason_;
};

} // namespace

std::unique_ptr<VideoWriter> VideoWriter::make() {
    const auto module = VideoModule::load();
    if (!module) return std::make_unique<UnavailableVideoWriter>(module.error());
    return (*module)->makeWriter();
}

} // namespace zentrope::platform
