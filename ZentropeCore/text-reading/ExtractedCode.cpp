/*
 * Puts the joined lines on the clipboard and passes on its answer.
 */
#include "ExtractedCode.h"

#include "Clipboard.h"

namespace zentrope {

bool ExtractedCode::write(platform::Clipboard& clipboard) const {
    return clipboard.writeText(text());
}

} // namespace zentrope
