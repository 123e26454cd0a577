#pragma once

// The per-line finders of the sensitive-data scan. A line is a list of recognised fragments
// (left to right); its text is their values joined with one space, and every match is boxed by
// the union of the whole fragments it touches.

#include "PrivateHandoffCandidate.h"
#include "PrivateHandoffDetection.h"
#include "RecognitionTextFragment.h"
#include "RegularExpression.h"
#include "Utf16Range.h"

#include <QString>

#include <chrono>
#include <expected>
#include <optional>
#include <set>
#include <vector>

namespace zentrope::PrivateHandoffLineCandidates {

using Line = std::vector<RecognitionTextFragment>;
using Candidates = std::vector<PrivateHandoffCandidate>;

struct FragmentRange {
    platform::Utf16Range range;
    Rect bounds;
};

QString lineText(const Line& line);
std::vector<FragmentRange> fragmentRanges(const Line& line);
// The union of the fragments that share a code unit with the range; none when none does.
std::optional<Rect> bounds(platform::Utf16Range range, const std::vector<FragmentRange>& fragments);
bool isLikelyEmail(QStringView text);

// Data-detector phone numbers, addresses and e-mail links, then the e-mail expression.
Candidates textCandidates(const Line& line, const QString& language);
Candidates maskedPaymentCardCandidates(const Line& line);
struct RuleMatcher {
    platform::RegularExpression expression;
    PrivateHandoffSuggestion::Kind kind;
    std::optional<QString> label;
    bool encodedKeyMaterial = false;
    // A user's rule: its searches share the scan's time budget.
    bool isCustom = false;
};
// The secret patterns (when on) and the first PrivateHandoffRule::maximumRuleCount custom
// rules, compiled once for a whole scan.
std::vector<RuleMatcher> ruleMatchers(const PrivateHandoffDetection& detection);

// A custom rule whose search ran out of time: its own limit on one line (`rule` is its
// display name), or the budget that every custom rule of a scan shares.
struct RuleTimeout {
    QString rule;
    bool exhaustedScanBudget = false;
    friend bool operator==(const RuleTimeout&, const RuleTimeout&) = default;
};
// The matchers' finds in the line. Custom rules stop at the deadline.
std::expected<Candidates, RuleTimeout> ruleCandidates(const Line& line, const std::vector<RuleMatcher>& matchers,
                                                      bool suppressEncodedKeyMaterial,
                                                      platform::RegularExpression::Deadline deadline);
// Searches lines built to make a backtracking expression run away (long runs of the rule's own
// characters, of its own words and single characters and pairs of them and of common
// characters, each ending in a character that fails a `$`); false when a
// search runs out of its time limit or all of them together take longer than `budget`.
bool finishesOnHardLines(const platform::RegularExpression& expression, std::chrono::milliseconds budget);
std::set<int> nonSecretReferenceLineIndices(const std::vector<Line>& lines);
Candidates multilineSecretCandidates(const std::vector<Line>& lines);

} // namespace zentrope::PrivateHandoffLineCandidates
