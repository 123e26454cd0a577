#include "FoundLinkReader.h"

#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "FoundLinkDetector.h"
#include "ReadingScope.h"
#include "TiledTextRecognition.h"

#include <QImage>

#include <atomic>

namespace zentrope::FoundLinkReader {

namespace {

std::atomic<int> pending{0};

} // namespace

platform::SerialQueue& queue() {
    // Never destroyed, like the other named queues: one torn down during static destruction
    // would wait on an event loop that no longer runs.
    static auto* queue = new platform::SerialQueue(QStringLiteral("com.zentrope.editor-link-read"),
                                                   platform::QualityOfService::background);
    return *queue;
}

std::vector<FoundLink> readSynchronously(const QImage& image, const QString& language,
                                         const platform::CancellationFlag& cancellation) {
    TiledTextRecognition::Options options;
    options.cancellation = cancellation;
    options.usesLanguageCorrection = false;
    options.includesWords = true;
    options.detectsQR = true;
    options.runsInBackground = true;
    // Every web and e-mail address the detector accepts has a dotted host.
    options.readsDottedWordsOnly = true;
    const auto reading = TiledTextRecognition::read(image, language, options);
    if (!reading) return {};
    const Size size{double(image.width()), double(image.height())};
    std::vector<FoundLink> links = FoundLinkDetector::links(EditorTextIndexer::index(*reading, size));
    std::vector<FoundLink> codes = FoundLinkDetector::links(reading->barcodes, size);
    links.insert(links.end(), std::make_move_iterator(codes.begin()), std::make_move_iterator(codes.end()));
    return FoundLinkDetector::merged(links);
}

void read(ImageRef image, const QString& language, const platform::CancellationFlag& cancellation,
          Completion completion) {
    ++pending;
    std::weak_ptr<const QImage> weakImage = image;
    image.reset();
    queue().async([weakImage = std::move(weakImage), language, cancellation,
                   completion = std::move(completion)]() mutable {
        // The whole job is in flight, the detection after the reading too: it runs on a thread
        // nothing else waits for at quit.
        const ReadingScope scope(cancellation);
        const ImageRef image = cancellation.isCancelled() || !scope.isAdmitted() ? nullptr : weakImage.lock();
        if (!image) {
            --pending;
            return;
        }
        std::vector<FoundLink> links = readSynchronously(*image, language, cancellation);
        const bool cancelled = cancellation.isCancelled();
        --pending;
        if (cancelled) return;
        platform::mainAsync([completion = std::move(completion), links = std::move(links)]() mutable {
            completion(std::move(links));
        });
    });
}

int pendingReads() { return pending.load(); }

} // namespace zentrope::FoundLinkReader
