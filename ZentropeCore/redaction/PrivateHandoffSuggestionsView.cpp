#include "PrivateHandoffSuggestionsView.h"

#include "PrivateHandoffSuggestionRow.h"

#include <QPointer>

#include <algorithm>

namespace zentrope {
namespace {

std::optional<PrivateHandoffDecision> decisionOf(const PrivateHandoffSuggestion& suggestion,
                                                 const PrivateHandoffRenderer::Decisions& decisions) {
    const auto decision = decisions.find(suggestion.id);
    return decision == decisions.end() ? std::nullopt : std::optional(decision->second);
}

} // namespace

PrivateHandoffSuggestionsView::PrivateHandoffSuggestionsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("privateHandoff.suggestions"));
}

void PrivateHandoffSuggestionsView::reload(const std::vector<PrivateHandoffSuggestion>& suggestions,
                                           const PrivateHandoffRenderer::Decisions& decisions) {
    // A decision changes no row's place: the rows are updated where they stand, so the focus
    // stays on the clicked button and the scroll area keeps its offset under the pointer.
    if (showsSameSuggestions(suggestions)) {
        for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->update(suggestions[i], decisionOf(suggestions[i], decisions));
        return;
    }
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
        row->update(suggestion, decisionOf(suggestion, decisions));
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

bool PrivateHandoffSuggestionsView::showsSameSuggestions(const std::vector<PrivateHandoffSuggestion>& suggestions) const {
    if (rows_.empty() || rows_.size() != suggestions.size()) return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& shown = rows_[i]->suggestion();
        if (!shown || shown->id != suggestions[i].id) return false;
    }
    return true;
}

void PrivateHandoffSuggestionsView::resizeEvent(QResizeEvent*) {
    for (PrivateHandoffSuggestionRow* row : rows_) row->resize(width(), rowHeight);
}

} // namespace zentrope
