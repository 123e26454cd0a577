#include "DesktopAutoRedactService.h"

#include "AutoRedact.h"
#include "AutoRedactProgressPanel.h"

namespace zentrope {

AutoRedactService::ScanResult DesktopAutoRedactService::findings(const PrivateHandoffScanner::Result& result) {
    if (!result) return std::unexpected(result.error().errorDescription());
    Findings rects;
    for (const PrivateHandoffSuggestion& suggestion : *result) rects.push_back(suggestion.bounds);
    return rects;
}

void DesktopAutoRedactService::scan(const ImageRef& image, const QString& language,
                                    const PrivateHandoffDetection& detection, std::function<void(ScanResult)> completion) {
    // The failure's own text: the caller words it as Auto Redact's.
    scanner_.scan(image, language, detection, [completion = std::move(completion)](PrivateHandoffScanner::Result result) {
        if (!result) return completion(std::unexpected(result.error().message));
        completion(findings(result));
    });
}

void DesktopAutoRedactService::cancel() { scanner_.cancel(); }

std::unique_ptr<AutoRedactProgress> DesktopAutoRedactService::makeProgressPanel() {
    return std::make_unique<AutoRedactProgressPanel>();
}

void DesktopAutoRedactService::prepare(const QString& language, bool detectsFaces) {
    warmUp_.prepare(language, detectsFaces);
}

std::expected<AutoRedactService::Findings, QString>
DesktopAutoRedactService::scanSynchronously(const ImageRef& image, const QString& language,
                                            const PrivateHandoffDetection& detection) const {
    if (!image) return std::unexpected(PrivateHandoffScanError{QStringLiteral("No image.")}.errorDescription());
    return findings(PrivateHandoffScanner::scanSynchronously(*image, language, detection));
}

std::optional<ActiveCapture> DesktopAutoRedactService::redactedCapture(const ActiveCapture& capture,
                                                                       const Findings& findings,
                                                                       RedactionStyle style) const {
    return AutoRedact::redactedCapture(capture, findings, style);
}

} // namespace zentrope
