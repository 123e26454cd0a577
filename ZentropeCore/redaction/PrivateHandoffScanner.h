#pragma once

// The one sensitive-data scan: one recognition pass (text, QR codes and, when asked, faces),
// then the finders of each line, full card numbers, QR codes and faces, turned into numbered
// pixel suggestions. `suggestions` is the pure part; `scanSynchronously` blocks its (background)
// caller; a scanner object runs `scan` off the main thread and delivers only its newest result.

#include "CancellationFlag.h"
#include "ImageRef.h"
#include "PrivateHandoffCandidate.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffSuggestion.h"
#include "RecognisedTextLine.h"
#include "RecognitionTextFragment.h"

#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zentrope {

struct PrivateHandoffScanError {
    QString message;
    // "Zentrope could not scan this capture: <message>", localised.
    QString errorDescription() const;
    friend bool operator==(const PrivateHandoffScanError&, const PrivateHandoffScanError&) = default;
};

class PrivateHandoffScanner {
public:
    using Suggestions = std::vector<PrivateHandoffSuggestion>;
    using Result = std::expected<Suggestions, PrivateHandoffScanError>;

    PrivateHandoffScanner();
    ~PrivateHandoffScanner();
    PrivateHandoffScanner(const PrivateHandoffScanner&) = delete;
    PrivateHandoffScanner& operator=(const PrivateHandoffScanner&) = delete;

    // Main thread. Ends any earlier scan, stopping its recognition; the completion runs once on
    // the main queue, never for a scan cancelled, superseded or outliving its scanner.
    void scan(const ImageRef& image, const QString& language, const PrivateHandoffDetection& detection,
              std::function<void(Result)> completion);
    void cancel();

    // Never on the main thread. A recognition that fails or is cancelled, or custom rules that
    // run out of time, fail the scan; a face detector that cannot run leaves the other findings.
    static Result scanSynchronously(const QImage& image, const QString& language,
                                    const PrivateHandoffDetection& detection,
                                    const platform::CancellationFlag& cancellation = {});

    // Pure. `language` picks the region of phone numbers written without a country code. A
    // finding is boxed by its own characters where the recognised lines carry their character
    // (or word) boxes, and by the fragments it touches where they do not.
    static std::expected<Suggestions, PrivateHandoffScanError>
    suggestions(const std::vector<RecognisedTextLine>& recognised, const std::vector<PrivateHandoffQRRegion>& qrRegions,
                const std::vector<PrivateHandoffFaceRegion>& faceRegions, QSize imageSize,
                const PrivateHandoffDetection& detection = PrivateHandoffDetection::standard(),
                const QString& language = QStringLiteral("en-US"));
    static std::expected<Suggestions, PrivateHandoffScanError>
    suggestions(const std::vector<RecognitionTextFragment>& fragments, const std::vector<PrivateHandoffQRRegion>& qrRegions,
                const std::vector<PrivateHandoffFaceRegion>& faceRegions, QSize imageSize,
                const PrivateHandoffDetection& detection = PrivateHandoffDetection::standard(),
                const QString& language = QStringLiteral("en-US"));

    static constexpr float qrMinimumConfidence = 0.7f;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace zentrope
