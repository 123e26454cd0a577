#pragma once

#include "RecognitionService.h"
#include "ZentropeAutomationTextReader.h"

namespace zentrope {

// "Extract Text from Image" reads with the capture recognition service: a new service for
// each read, its transcript with every payment-card number masked.
class RecognitionAutomationTextReader final : public ZentropeAutomationTextReader {
public:
    void recognise(ImageRef image, const QString& language, Completion completion) const override;
};

} // namespace zentrope
