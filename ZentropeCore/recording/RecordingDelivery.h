#pragma once

#include "Clipboard.h"

#include <QString>

#include <expected>
#include <optional>

namespace zentrope {

// What the review window hands on: the kept part of the clip, a trimmed copy of it made
// without re-encoding, the clipboard items of a video and of a GIF, and the safe replacement
// of a file the person chose.
namespace RecordingDelivery {

// Seconds from the clip's start.
struct KeptRange {
    double start = 0;
    double end = 0;
    double duration() const { return end - start; }
    friend bool operator==(const KeptRange&, const KeptRange&) = default;
};

inline constexpr double trimTolerance = 0.01;

// The range playback keeps between the trim points; a missing point keeps that end whole.
KeptRange keptRange(std::optional<double> reverseEnd, std::optional<double> forwardEnd, double duration);
// Trimmed when the range starts more than 0.01 s in or ends more than 0.01 s before the end.
bool isTrimmed(const KeptRange& range, double duration);

// Writes the range of the MP4 to the destination as MP4 without re-encoding. The error is the
// text the person sees. Blocks: call it off the main thread.
std::expected<void, QString> exportTrimmedCopy(const QString& source, const KeptRange& range, const QString& destination);

// A video file: its URL and its path as text.
platform::ClipboardItem videoPasteboardItem(const QString& path);
// A GIF file: its URL and its bytes; none when the file cannot be read.
std::optional<platform::ClipboardItem> gifPasteboardItem(const QString& path);

// A path beside `destination` for writing before it replaces the destination.
QString stagingPath(const QString& destination);
// Moves the staged file over the destination (same folder, so one rename); the error text
// when it fails, in which case the staged file is removed and the destination is untouched.
std::expected<void, QString> replace(const QString& destination, const QString& staged);
// Copies `source` over `destination` through a staged file beside it; a destination that is
// the source itself is left as it is.
std::expected<void, QString> copyReplacing(const QString& source, const QString& destination);
bool isSameFile(const QString& first, const QString& second);

} // namespace RecordingDelivery

} // namespace zentrope
