/*
 * Plans a GIF from a kept range and passes the plan to platform::writeGif(). exportGIF() checks
 * the length, then works out frame times, matching delays and the output size, and finally maps
 * the platform's error to one a person can be shown.
 */
#include "RecordingGIFExporter.h"

#include "GifEncoding.h"
#include "ZentropeLocalisation.h"

#include <cmath>

namespace zentrope::RecordingGIFExporter {

QString ExportError::localizedDescription() const {
    switch (kind_) {
    case Kind::tooLong:
        return LF("A GIF can be at most %1$ld seconds. Trim the recording first.", qlonglong(maximumDuration));
    case Kind::unreadable: return L("Zentrope could not read the recording.");
    case Kind::writeFailed: return L("Zentrope could not write the GIF.");
    // Cancelling gives an empty text, so there is no message to show.
    case Kind::cancelled: break;
    }
    return {};
}

std::vector<double> frameTimes(double start, double duration) {
    const double d = duration < 0 ? 0 : duration;
    // At least one frame is made, even for an empty range.
    const long long n = std::max(1LL, (long long)std::floor(d * framesPerSecond));
    std::vector<double> times;
    times.reserve(std::size_t(n));
    // Each time is computed from the index, not by repeated addition, so rounding errors do not
    // build up.
    for (long long i = 0; i < n; ++i) times.push_back(start + double(i) / framesPerSecond);
    return times;
}

QSize outputSize(int videoWidth, int videoHeight) {
    if (videoWidth <= 0 || videoHeight <= 0) return {1, 1};
    if (videoWidth <= maximumWidth) return {videoWidth, videoHeight};
    const double height = std::round(double(videoHeight) * maximumWidth / videoWidth);
    return {maximumWidth, std::max(1, int(height))};
}

int delayCentiseconds(int frame) {
    const double step = 100.0 / framesPerSecond;
    // Rounds the running total and takes the difference: the ends 0, 7, 13, 20 give delays 7, 6,
    // 7. Rounding each delay alone would give 7 every time and 105 hundredths per second.
    return int(std::round((frame + 1) * step) - std::round(frame * step));
}

double delay(int frame) { return delayCentiseconds(frame) / 100.0; }

std::expected<void, ExportError> exportGIF(const QString& video, QSize videoSize, const RecordingDelivery::KeptRange& range,
                                           const QString& destination, const std::function<void(double)>& progress,
                                           const std::atomic<bool>& cancelled) {
    const double seconds = range.end - range.start;
    // Written as a negated comparison so that a NaN length is refused too. Checking first also
    // bounds the frame list built below.
    if (!(seconds <= maximumDuration + 0.001)) return std::unexpected(ExportError(ExportError::Kind::tooLong));
    platform::GifRequest request;
    request.source = video;
    request.frameTimes = frameTimes(range.start, seconds);
    for (int i = 0; i < int(request.frameTimes.size()); ++i) request.delays.push_back(delayCentiseconds(i));
    request.size = outputSize(videoSize.width(), videoSize.height());
    request.destination = destination;
    const auto written = platform::writeGif(request, progress, cancelled);
    if (written) return {};
    switch (written.error().kind) {
    case platform::VideoError::Kind::cancelled: return std::unexpected(ExportError(ExportError::Kind::cancelled));
    case platform::VideoError::Kind::unreadable: return std::unexpected(ExportError(ExportError::Kind::unreadable));
    case platform::VideoError::Kind::formatUnavailable:
    case platform::VideoError::Kind::writeFailed: break;
    }
    return std::unexpected(ExportError(ExportError::Kind::writeFailed));
}

} // namespace zentrope::RecordingGIFExporter
