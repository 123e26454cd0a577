/*
 * Chains text recognition, the text index and the table geometry into one read, either on the
 * calling thread or on a global queue with the result handed back on the main queue.
 */
#include "TableReader.h"

#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "TableExtractor.h"

#include <QImage>

namespace zentrope::TableReader {

void read(ImageRef image, const QString& language, std::function<void(Result)> completion) {
    platform::globalAsync(
        [image = std::move(image), language, completion = std::move(completion)]() mutable {
            // A null image ends as a success without a table, not as an error, and the completion
            // is still called.
            Result result = image ? readSynchronously(*image, language) : Result(std::nullopt);
            platform::mainAsync([completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            });
        },
        platform::QualityOfService::userInitiated);
}

Result readSynchronously(const QImage& image, const QString& language) {
    auto index = EditorTextIndexer::indexSynchronously(image, language);
    if (!index) return std::unexpected(index.error());
    return TableExtractor::table(TableExtractor::tokens(index->lines()));
}

} // namespace zentrope::TableReader
