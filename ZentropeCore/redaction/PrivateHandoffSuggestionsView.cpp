#include "PrivateHandoffSuggestionsView.h"

#include "PrivateHandoffSuggestionRow.h"

#include <QPointer>

#include <algorithm>

namespace zentrope {

PrivateHandoffSuggestionsView::PrivateHandoffSuggestionsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("privateHandoff.suggestions"));
}

void PrivateHandoffSuggestionsView::reload(const std::vector<PrivateHandoffSuggestion>& suggestions,
                                           const PrivateHandoffRenderer::Decisions& decisions) {
    // A row's own click may have led here: it goes once its event is done, and out of sight now.
    for (PrivateHandoffSuggestionRow* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const int n = int(suggestions.size());
    contentHeight_ = std::max(n * rowHeight + std::max(n - 1, 0) * rowGap, 1);
    QPointer<PrivateHandoffSuggestionsView> weak(this);
    for (int i = 0; i < n; ++i) {
        const PrivateHandoffSuggestion& suggestion = suggestions[std::size_t(i)];
        auto* row = new PrivateHandoffSuggestionRow(QRect(0, i * (rowHeight + rowGap), width(), rowHeight), this);
        const auto decision = decisions.find(suggestion.id);
        row->update(suggestion, decision == decisions.end() ? std::nullopt : std::optional(decision->second));
        row->onAccept = [weak](const PrivateHandoffSuggestion& chosen) {
            if (weak && weak->onAccept) weak->onAccept(chosen);
        };
        row->onReject = [weak](const PrivateHandoffSuggestion& chosen) {
            if (weak && weak->onReject) weak->onReject(chosen);
        };
        row->show();
        rows_.push_back(row);
    }
    updateGeometry();
}

void PrivateHandoffSuggestionsView::resizeEvent(QResizeEvent*) {
    for (PrivateHandoffSuggestionRow* row : rows_) row->resize(width(), rowHeight);
}

} // namespace zentrope
