#pragma once

#include "FoundLink.h"
#include "ImageRef.h"

#include <QString>

#include <functional>
#include <vector>

namespace zentrope {

// Finds the links of an image in the background: text with word boxes and QR codes, read on
// the editor's serial text-reading queue so that it never overlaps indexing or warm-up.
namespace FoundLinkReader {

using Completion = std::function<void(std::vector<FoundLink>)>;
using Read = std::function<void(ImageRef image, const QString& language, Completion completion)>;

// Calls the completion exactly once, on the main queue; a failed reading gives no links.
void read(ImageRef image, const QString& language, Completion completion);

} // namespace FoundLinkReader

} // namespace zentrope
