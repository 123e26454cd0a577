#pragma once

#include "RecordingDelivery.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <vector>

namespace zentrope {

// The kept part of a recording as a looping GIF of 15 frames a second, at most 960 pixels
// wide and 60 seconds long, read from the recorded file itself.
namespace RecordingGIFExporter {

inline constexpr int framesPerSecond = 15;
inline constexpr int maximumWidth = 960;
inline constexpr double maximumDuration = 60;

class ExportError {
public:
    enum class Kind { tooLong, unreadable, writeFailed, cancelled };
    explicit ExportError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    QString localizedDescription() const;
    friend bool operator==(const ExportError&, const ExportError&) = default;

private:
    Kind kind_;
};

// Seconds after the video's start of each GIF frame: floor(duration × 15) of them, at least one.
std::vector<double> frameTimes(double start, double duration);
// The video's size made at most 960 wide, the height rounded half away from zero.
QSize outputSize(int videoWidth, int videoHeight);
// Seconds: 0.07, 0.06, 0.07, … so that every 15 frames last exactly one second.
double delay(int frame);
// The same in hundredths of a second.
int delayCentiseconds(int frame);

// Writes the GIF of `range` of the video (its pixel size given) to `destination`. Runs on the
// caller's thread; `progress` gets 0…1 from it; `cancelled` is read before every frame. On any
// failure no file is left at the destination.
std::expected<void, ExportError> exportGIF(const QString& video, QSize videoSize, const RecordingDelivery::KeptRange& range,
                                           const QString& destination, const std::function<void(double)>& progress,
                                           const std::atomic<bool>& cancelled);

} // namespace RecordingGIFExporter

} // namespace zentrope
