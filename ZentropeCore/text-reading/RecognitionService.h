#pragma once

#include "CancellationFlag.h"
#include "FragmentLineGrouping.h"
#include "ImageRef.h"
#include "RecognisedBarcode.h"
#include "RecognitionError.h"
#include "RecognitionResult.h"

#include <QString>

#include <expected>
#include <functional>

namespace zentrope {

// Reads everything textual in a capture at once (lines in reading order, QR codes, payment
// cards) off the main thread. Holds nothing between calls; each owner makes its own.
class RecognitionService {
public:
    using Completion = std::function<void(std::expected<RecognitionResult, RecognitionError>)>;

    // Returns at once; the completion runs exactly once, on the main thread. `language` is
    // the user's recognition language setting. Setting the flag stops the reading, which then
    // fails.
    void recognise(ImageRef image, const QString& language, Completion completion,
                   const platform::CancellationFlag& cancellation = {}) const;

    // The reading itself, on the calling thread.
    static std::expected<RecognitionResult, RecognitionError>
    recogniseSynchronously(const QImage& image, const QString& language, const platform::CancellationFlag& cancellation = {});

    // The system's one line grouping of recognised fragments.
    static std::vector<std::vector<RecognitionTextFragment>> textFragmentLines(const std::vector<RecognitionTextFragment>& fragments)
    {
        return FragmentLineGrouping::textFragmentLines(fragments);
    }
    static QStringList textLines(const std::vector<RecognitionTextFragment>& fragments)
    {
        return FragmentLineGrouping::textLines(fragments);
    }

    // The distinct non-empty payloads of the barcodes, in order.
    static QStringList distinctPayloads(const std::vector<RecognisedBarcode>& barcodes);
};

} // namespace zentrope
