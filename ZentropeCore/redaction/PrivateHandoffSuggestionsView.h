#pragma once

#include "PrivateHandoffRenderer.h"
#include "PrivateHandoffSuggestion.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zentrope {

class PrivateHandoffSuggestionRow;

// The review's list: one row per suggestion, stacked from the top. A new set of suggestions
// rebuilds it; a decision on the same set updates the rows in place, so the list never moves
// under the pointer.
class PrivateHandoffSuggestionsView final : public QWidget {
public:
    static constexpr int rowHeight = 62;
    static constexpr int rowGap = 8;

    explicit PrivateHandoffSuggestionsView(QWidget* parent = nullptr);

    void reload(const std::vector<PrivateHandoffSuggestion>& suggestions, const PrivateHandoffRenderer::Decisions& decisions);

    // The rows' total height, at least 1.
    int contentHeight() const { return contentHeight_; }
    const std::vector<PrivateHandoffSuggestionRow*>& rows() const { return rows_; }

    std::function<void(const PrivateHandoffSuggestion&)> onAccept;
    std::function<void(const PrivateHandoffSuggestion&)> onReject;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool showsSameSuggestions(const std::vector<PrivateHandoffSuggestion>& suggestions) const;

    int contentHeight_ = 1;
    std::vector<PrivateHandoffSuggestionRow*> rows_;
};

} // namespace zentrope
