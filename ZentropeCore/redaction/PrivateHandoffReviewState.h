#pragma once

#include "PrivateHandoffSuggestion.h"

#include <map>
#include <vector>

namespace zentrope {

// The suggestions of one scan, the user's decision on each (by id), and, when nothing was
// found, whether the user confirmed having looked at the image. Copying needs every suggestion
// decided, or that confirmation.
struct PrivateHandoffReviewState {
    std::vector<PrivateHandoffSuggestion> suggestions;
    std::map<int, PrivateHandoffDecision> decisions;
    bool reviewAcknowledged = false;

    explicit PrivateHandoffReviewState(std::vector<PrivateHandoffSuggestion> found = {}) : suggestions(std::move(found)) {}

    bool hasDecidedEverySuggestion() const;
    bool canCopy() const { return suggestions.empty() ? reviewAcknowledged : hasDecidedEverySuggestion(); }
    std::vector<PrivateHandoffSuggestion> acceptedSuggestions() const;
    std::optional<PrivateHandoffDecision> decision(const PrivateHandoffSuggestion& suggestion) const;
    // Only for a suggestion of this list, found by id.
    void setDecision(PrivateHandoffDecision decision, const PrivateHandoffSuggestion& suggestion);
    void accept(const PrivateHandoffSuggestion& suggestion) { setDecision(PrivateHandoffDecision::accepted, suggestion); }
    void reject(const PrivateHandoffSuggestion& suggestion) { setDecision(PrivateHandoffDecision::rejected, suggestion); }
    // Only while the list is empty.
    void acknowledgeReview(bool acknowledged);

    friend bool operator==(const PrivateHandoffReviewState&, const PrivateHandoffReviewState&) = default;
};

} // namespace zentrope
