#pragma once

#include "AutoRedactService.h"
#include "AutoRedactWarmUp.h"
#include "PrivateHandoffScanner.h"

namespace zentrope {

// Auto Redact and the automation's redaction on this desktop: the scanner, the warm-up, the
// progress panel and the redacted capture.
class DesktopAutoRedactService final : public AutoRedactService {
public:
    void scan(const ImageRef& image, const QString& language, const PrivateHandoffDetection& detection,
              std::function<void(ScanResult)> completion) override;
    void cancel() override;
    std::unique_ptr<AutoRedactProgress> makeProgressPanel() override;
    void prepare(const QString& language, bool detectsFaces) override;

    std::expected<Findings, QString> scanSynchronously(const ImageRef& image, const QString& language,
                                                       const PrivateHandoffDetection& detection) const override;
    std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const Findings& findings,
                                                 RedactionStyle style) const override;

    // The findings' rectangles in the scanner's order, or the failure's text.
    static ScanResult findings(const PrivateHandoffScanner::Result& result);

private:
    PrivateHandoffScanner scanner_;
    AutoRedactWarmUp warmUp_;
};

} // namespace zentrope
