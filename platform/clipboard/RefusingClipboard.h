#pragma once

#include "Clipboard.h"

namespace zentrope::platform {

// A clipboard that takes nothing, for tests of what the user is told when a copy fails (on
// X11 another program may own the selection or no clipboard manager may answer).
class RefusingClipboard final : public Clipboard {
public:
    void clearContents() override {}
    void writeItems(const std::vector<ClipboardItem>&) override { ++refusedWrites; }
    std::vector<ClipboardItem> items() const override { return {}; }

    int refusedWrites = 0;
};

} // namespace zentrope::platform
