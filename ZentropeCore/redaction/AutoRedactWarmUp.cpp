#include "AutoRedactWarmUp.h"

#include "AutoRedactPrewarmer.h"
#include "Dispatch.h"
#include "FaceDetector.h"
#include "TiledTextRecognition.h"

#include <QLoggingCategory>

namespace zentrope {

namespace {

Q_LOGGING_CATEGORY(autoRedactLog, "com.zentrope.app.auto-redact")

void warmUp(const QString& language, bool detectsFaces) {
    const QImage image = AutoRedactPrewarmer::syntheticTextImage();
    if (image.isNull()) {
        qCWarning(autoRedactLog) << "Auto Redact preparation failed.";
        return;
    }
    TiledTextRecognition::Options options;
    options.detectsQR = true;
    if (detectsFaces)
        options.additionalRequests.push_back([](const QImage& whole) -> std::optional<platform::TextRecognitionError> {
            if (platform::FaceDetector::shared()->detect(whole)) return std::nullopt;
            return platform::TextRecognitionError{};
        });
    if (!TiledTextRecognition::read(image, language, options)) qCWarning(autoRedactLog) << "Auto Redact preparation failed.";
}

} // namespace

struct AutoRedactWarmUp::Queue {
    platform::SerialQueue queue{QStringLiteral("com.zentrope.auto-redact-prewarm")};
};

AutoRedactWarmUp::AutoRedactWarmUp() : queue_(std::make_unique<Queue>()) {}
AutoRedactWarmUp::~AutoRedactWarmUp() = default;

void AutoRedactWarmUp::prepare(const QString& language, bool detectsFaces) {
    Q_ASSERT(platform::isMainThread());
    if (!requested_.insert({language, detectsFaces}).second) return;
    queue_->queue.async([language, detectsFaces] { warmUp(language, detectsFaces); });
}

} // namespace zentrope
