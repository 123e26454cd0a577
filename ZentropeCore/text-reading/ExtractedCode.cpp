#include "ExtractedCode.h"

#include "Clipboard.h"

namespace zentrope {

bool ExtractedCode::write(platform::Clipboard& clipboard) const {
    clipboard.clearContents();
    clipboard.writeText(text());
    return true;
}

} // namespace zentrope
