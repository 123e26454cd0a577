#pragma once

#include "Clipboard.h"

namespace zentrope::platform {

// The system clipboard through QClipboard, with hand-built QMimeData so that an item offers
// exactly its own types (an image item offers image/png alone). Main thread only.
class QtClipboard final : public Clipboard {
public:
    void clearContents() override;
    void writeItems(const std::vector<ClipboardItem>& items) override;
    std::vector<ClipboardItem> items() const override;
    void writeSelectionText(const QString& text) override;
    std::optional<QString> selectionText() const override;
};

} // namespace zentrope::platform
