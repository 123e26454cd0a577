#include "RecognitionService.h"

#include "Dispatch.h"
#include "TiledTextRecognition.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

QString RecognitionError::localizedDescription() const
{
    return LF("Zentrope could not recognise this capture: %1$@", message);
}

QStringList RecognitionService::distinctPayloads(const std::vector<RecognisedBarcode>& barcodes)
{
    QStringList payloads;
    for (const auto& barcode : barcodes)
        if (barcode.payload && !barcode.payload->isEmpty() && !payloads.contains(*barcode.payload))
            payloads.append(*barcode.payload);
    return payloads;
}

std::expected<RecognitionResult, RecognitionError>
RecognitionService::recogniseSynchronously(const QImage& image, const QString& language,
                                           const platform::CancellationFlag& cancellation)
{
    TiledTextRecognition::Options options;
    options.detectsQR = true;
    options.cancellation = cancellation;
    const auto reading = TiledTextRecognition::read(image, language, options);
    if (!reading)
        return std::unexpected(RecognitionError::failed(reading.error().description));
    std::vector<RecognitionTextFragment> fragments;
    fragments.reserve(reading->lines.size());
    for (const auto& line : reading->lines)
        fragments.push_back({line.text, line.bounds});
    return RecognitionResult(textLines(fragments), distinctPayloads(reading->barcodes), PaymentCardDetector::detect(fragments));
}

void RecognitionService::recognise(ImageRef image, const QString& language, Completion completion,
                                   const platform::CancellationFlag& cancellation) const
{
    platform::globalAsync(
        [image = std::move(image), language, completion = std::move(completion), cancellation]() mutable {
            auto result = image ? recogniseSynchronously(*image, language, cancellation)
                                : std::unexpected(RecognitionError::failed(QStringLiteral("No image.")));
            platform::mainAsync([completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            });
        },
        platform::QualityOfService::userInitiated);
}

} // namespace zentrope
