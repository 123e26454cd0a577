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
};
// The secret patterns (when on) and the custom rules, compiled once for a whole scan.
std::vector<RuleMatcher> ruleMatchers(const PrivateHandoffDetection& detection);
// The matchers' finds in the line. A custom rule whose search runs out of time fails the line
// with the rule's display name.
std::expected<Candidates, QString> ruleCandidates(const Line& line, const std::vector<RuleMatcher>& matchers,
                                                  bool suppressEncodedKeyMaterial);
std::set<int> nonSecretReferenceLineIndices(const std::vector<Line>& lines);
Candidates multilineSecretCandidates(const std::vector<Line>& lines);

} // namespace zentrope::PrivateHandoffLineCandidates
