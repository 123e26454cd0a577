#pragma once

#include "ImageRef.h"
#include "PrivateHandoffDetection.h"
#include "ZentropeAutomationRedaction.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace zentrope {

// The small panel shown while Auto Redact scans a capture.
class AutoRedactProgress {
public:
    virtual ~AutoRedactProgress() = default;
    virtual void show() = 0;
    // Stops its spinner and closes it.
    virtual void close() = 0;
};

// Sensitive-data scanning as the application's delivery uses it, beside the blocking scan and
// the drawing that automation uses.
class AutoRedactService : public ZentropeAutomationRedaction {
public:
    // The findings, or the localised text of the failure.
    using ScanResult = std::expected<Findings, QString>;

    // Cancels any earlier scan, scans off the main thread and completes once on the main queue.
    // A scan cancelled or replaced before it finishes never completes.
    virtual void scan(const ImageRef& image, const QString& language, const PrivateHandoffDetection& detection,
                      std::function<void(ScanResult)> completion) = 0;
    virtual void cancel() = 0;
    virtual std::unique_ptr<AutoRedactProgress> makeProgressPanel() = 0;
    // Warms recognition for a language and face setting not warmed before; returns at once.
    virtual void prepare(const QString& language, bool detectsFaces) = 0;
};

} // namespace zentrope
