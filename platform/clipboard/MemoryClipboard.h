/*
 * Keeps the last item list and the last selection text apart in plain members, with a counter that
 * goes up by one on a clear or an item write, even an unchanged one, but not on a selection write.
 */
#pragma once

#include "Clipboard.h"

namespace zentrope::platform {

// A clipboard kept in memory, for tests; it keeps every item apart.
class MemoryClipboard final : public Clipboard {
public:
    void clearContents() override { items_.clear(); ++changeCount_; }
    void writeItems(const std::vector<ClipboardItem>& items) override { items_ = items; ++changeCount_; }
    std::vector<ClipboardItem> items() const override { return items_; }
    void writeSelectionText(const QString& text) override { selection_ = text; }
    std::optional<QString> selectionText() const override { return selection_; }
    int changeCount() const { return changeCount_; }

private:
    std::vector<ClipboardItem> items_;
    std::optional<QString> selection_;
    int changeCount_ = 0;
};

} // namespace zentrope::platform
