#pragma once

#include "ExtractedTable.h"
#include "ImageRef.h"
#include "TextRecognitionError.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QImage;

namespace zentrope {

// Reads a table from an image: recognition with word boxes, the text index, then the
// table's geometry.
namespace TableReader {

// Success without a table means nothing table-like was found.
using Result = std::expected<std::optional<ExtractedTable>, platform::TextRecognitionError>;

// Reads on a global queue and calls the completion once on the main queue.
void read(ImageRef image, const QString& language, std::function<void(Result)> completion);
// The same reading on the calling thread.
Result readSynchronously(const QImage& image, const QString& language);

} // namespace TableReader

} // namespace zentrope
