#include "FoundLinkReader.h"

#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "FoundLinkDetector.h"
#include "TiledTextRecognition.h"

#include <QImage>

namespace zentrope::FoundLinkReader {

namespace {

std::vector<FoundLink> readLinks(const QImage& image, const QString& language) {
    TiledTextRecognition::Options options;
    options.usesLanguageCorrection = false;
    options.includesWords = true;
    options.detectsQR = true;
    const auto reading = TiledTextRecognition::read(image, language, options);
    if (!reading) return {};
    const Size size{double(image.width()), double(image.height())};
    std::vector<FoundLink> links = FoundLinkDetector::links(EditorTextIndexer::index(*reading, size));
    std::vector<FoundLink> codes = FoundLinkDetector::links(reading->barcodes, size);
    links.insert(links.end(), std::make_move_iterator(codes.begin()), std::make_move_iterator(codes.end()));
    return FoundLinkDetector::merged(links);
}

} // namespace

void read(ImageRef image, const QString& language, Completion completion) {
    EditorTextIndexer::readQueue().async([image = std::move(image), language, completion = std::move(completion)]() mutable {
        std::vector<FoundLink> links = image ? readLinks(*image, language) : std::vector<FoundLink>{};
        platform::mainAsync([completion = std::move(completion), links = std::move(links)]() mutable {
            completion(std::move(links));
        });
    });
}

} // namespace zentrope::FoundLinkReader
