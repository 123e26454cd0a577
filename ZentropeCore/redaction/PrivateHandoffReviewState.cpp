/*
 * Keeps decisions by suggestion id beside the list they belong to. setDecision writes only ids
 * found in the list, and the queries look decisions up by id, so a suggestion with no entry counts
 * as undecided.
 */
#include "PrivateHandoffReviewState.h"

#include <algorithm>

namespace zentrope {

// True for an empty list as well, which is why canCopy tests for emptiness before it calls this.
bool PrivateHandoffReviewState::hasDecidedEverySuggestion() const {
    return std::all_of(suggestions.begin(), suggestions.end(),
                       [this](const PrivateHandoffSuggestion& suggestion) { return decisions.contains(suggestion.id); });
}

std::vector<PrivateHandoffSuggestion> PrivateHandoffReviewState::acceptedSuggestions() const {
    std::vector<PrivateHandoffSuggestion> accepted;
    for (const PrivateHandoffSuggestion& suggestion : suggestions)
        if (decision(suggestion) == PrivateHandoffDecision::accepted) accepted.push_back(suggestion);
    return accepted;
}

std::optional<PrivateHandoffDecision> PrivateHandoffReviewState::decision(const PrivateHandoffSuggestion& suggestion) const {
    const auto found = decisions.find(suggestion.id);
    if (found == decisions.end()) return std::nullopt;
    return found->second;
}

void PrivateHandoffReviewState::setDecision(PrivateHandoffDecision decision, const PrivateHandoffSuggestion& suggestion) {
    const bool known = std::any_of(suggestions.begin(), suggestions.end(),
                                   [&](const PrivateHandoffSuggestion& own) { return own.id == suggestion.id; });
    // A later decision replaces the earlier one; an unknown id is ignored without notice.
    if (known) decisions[suggestion.id] = decision;
}

void PrivateHandoffReviewState::acknowledgeReview(bool acknowledged) {
    if (suggestions.empty()) reviewAcknowledged = acknowledged;
}

} // namespace zentrope
