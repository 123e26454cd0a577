/*
 * Searches recognised lines of text for values to redact and returns each with a box. The finders
 * for a single line join it with lineText, search that string, and turn each match back into a box
 * through fragmentRanges and bounds, so the joining and the offsets must agree. The two finders
 * over several lines carry state from one line to the next and need the lines in reading order.
 * Rules are compiled by ruleMatchers before ruleCandidates runs them, and finishesOnHardLines
 * tries an expression against difficult input.
 */
#include "PrivateHandoffLineCandidates.h"

#include "DataDetector.h"
#include "PrivateHandoffGeometry.h"
#include "PrivateHandoffSecretPattern.h"
#include "PrivateHandoffTextClassifier.h"
#include "RegularExpression.h"

#include <QStringList>

#include <algorithm>

namespace zentrope::PrivateHandoffLineCandidates {

namespace {

using Kind = PrivateHandoffSuggestion::Kind;
using platform::RegularExpression;
using platform::Utf16Range;

QString textIn(const QString& text, Utf16Range range) { return text.mid(range.location, range.length); }

const std::optional<RegularExpression>& emailExpression() {
    static const std::optional<RegularExpression> expression = [] {
        auto compiled = RegularExpression::make(QStringLiteral(R"([A-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Z0-9-]+(?:\.[A-Z0-9-]+)+)"),
                                                {.caseInsensitive = true});
        return compiled ? std::optional<RegularExpression>(std::move(*compiled)) : std::nullopt;
    }();
    return expression;
}

// The line must hold at least one fragment, because the union starts from the first one's box;
// multilineSecretCandidates skips empty lines before this is called.
Rect lineBox(const Line& line) {
    Rect box = line.front().bounds;
    for (const RecognitionTextFragment& fragment : line) box = box.united(fragment.bounds);
    return box;
}

} // namespace

QString lineText(const Line& line) {
    QStringList values;
    for (const RecognitionTextFragment& fragment : line) values << fragment.value;
    return values.join(u' ');
}

// The extra 1 stands for the space lineText puts between fragments. "Call" and "555" give offset 0
// with length 4 and offset 5 with length 3, matching "Call 555". A change to the separator there
// needs the same change here, or boxes drift along the line.
std::vector<FragmentRange> fragmentRanges(const Line& line) {
    std::vector<FragmentRange> ranges;
    qsizetype offset = 0;
    for (const RecognitionTextFragment& fragment : line) {
        ranges.push_back({{offset, fragment.value.size()}, fragment.bounds});
        offset += fragment.value.size() + 1;
    }
    return ranges;
}

// With fragments at 0 to 4 and 5 to 8, a range from 2 to 6 touches both and gets their union. A
// range holding just the joining space at 4, or an empty range, touches neither and gives none.
std::optional<Rect> bounds(Utf16Range range, const std::vector<FragmentRange>& fragments) {
    std::optional<Rect> box;
    for (const FragmentRange& fragment : fragments) {
        const qsizetype start = std::max(range.location, fragment.range.location);
        const qsizetype end = std::min(range.end(), fragment.range.end());
        if (end - start <= 0) continue;
        box = box ? box->united(fragment.bounds) : fragment.bounds;
    }
    return box;
}

bool isLikelyEmail(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].isPunct()) ++from;
    while (to > from && text[to - 1].isPunct()) --to;
    const QStringList pieces = text.mid(from, to - from).toString().split(u'@', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return false;
    const QString& domain = pieces[1];
    return domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.');
}

Candidates textCandidates(const Line& line, const QString& language) {
    Candidates candidates;
    if (line.empty()) return candidates;
    const QString text = lineText(line);
    const std::vector<FragmentRange> ranges = fragmentRanges(line);
    using Type = platform::DataDetectorMatch::Type;
    for (const platform::DataDetectorMatch& match : platform::DataDetector::matches(text, language)) {
        const QString found = textIn(text, match.range);
        std::optional<Kind> kind;
        // The detector's word is not enough for a phone number: the classifier also sees the text
        // around it. A link counts only when it reads as an e-mail address, so web links leave the
        // kind unset and give no candidate.
        if (match.type == Type::phoneNumber && PrivateHandoffTextClassifier::isLikelyPhoneNumber(found, match.range, text))
            kind = Kind::phone;
        else if (match.type == Type::address)
            kind = Kind::address;
        else if (match.type == Type::link && isLikelyEmail(found))
            kind = Kind::email;
        const std::optional<Rect> box = kind ? bounds(match.range, ranges) : std::nullopt;
        if (box) candidates.push_back({*kind, found, *box, std::nullopt});
    }
    if (!emailExpression()) return candidates;
    for (const RegularExpression::Match& match : emailExpression()->matches(text)) {
        const std::optional<Rect> box = bounds(match.range(), ranges);
        if (!box) continue;
        // Both passes can find the same address, so a match is compared by box with the e-mail
        // candidates already listed. Finds of other kinds in the same place do not hold it back.
        const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const PrivateHandoffCandidate& other) {
            return other.kind == Kind::email && PrivateHandoffGeometry::overlapRatio(other.normalizedBounds, *box) >= 0.8;
        });
        if (!known) candidates.push_back({Kind::email, textIn(text, match.range()), *box, std::nullopt});
    }
    return candidates;
}

// Searches the joined text first, which catches a masked number spread over several fragments,
// then tests each fragment alone for the collapsed form. One card may come back from both passes;
// no duplicates are removed here.
Candidates maskedPaymentCardCandidates(const Line& line) {
    Candidates candidates;
    if (line.empty()) return candidates;
    const QString text = lineText(line);
    const std::vector<FragmentRange> ranges = fragmentRanges(line);
    for (const Utf16Range range : PrivateHandoffTextClassifier::maskedCardMatches(text))
        if (const std::optional<Rect> box = bounds(range, ranges))
            candidates.push_back({Kind::paymentCard, textIn(text, range), *box, std::nullopt});
    for (const RecognitionTextFragment& fragment : line)
        if (PrivateHandoffTextClassifier::isCollapsedMaskedCard(fragment.value))
            candidates.push_back({Kind::paymentCard, fragment.value, fragment.bounds, std::nullopt});
    return candidates;
}

// Secret patterns come before custom rules, and ruleCandidates searches in that order. Custom
// matchers alone carry a label, which is the name shown on their suggestions and in a timeout
// message.
std::vector<RuleMatcher> ruleMatchers(const PrivateHandoffDetection& detection) {
    std::vector<RuleMatcher> result;
    if (detection.detectsSecrets)
        for (const auto& secret : PrivateHandoffSecretPatterns::expressions())
            result.push_back({secret.expression, Kind::secret, std::nullopt,
                              secret.pattern == PrivateHandoffSecretPattern::encodedKeyMaterial});
    int custom = 0;
    for (const PrivateHandoffRule& rule : detection.rules) {
        if (custom == PrivateHandoffRule::maximumRuleCount) break;
        // A rule that gives no expression is passed over without being counted, so it does not
        // take the place of a later working rule.
        if (std::optional<RegularExpression> expression = rule.expression()) {
            result.push_back({std::move(*expression), Kind::custom, rule.displayName(), false, true});
            ++custom;
        }
    }
    return result;
}

std::expected<Candidates, RuleTimeout> ruleCandidates(const Line& line, const std::vector<RuleMatcher>& matchers,
                                                      bool suppressEncodedKeyMaterial,
                                                      RegularExpression::Deadline deadline) {
    Candidates candidates;
    if (line.empty() || matchers.empty()) return candidates;
    const QString text = lineText(line);
    const std::vector<FragmentRange> ranges = fragmentRanges(line);
    for (const RuleMatcher& matcher : matchers) {
        // Under a reference heading just the encoded key pattern is left out; the other secret
        // patterns and the custom rules still search the line.
        if (suppressEncodedKeyMaterial && matcher.encodedKeyMaterial) continue;
        // Built-in patterns get no deadline, so time spent by custom rules does not count against
        // them.
        const auto found = matcher.expression.boundedMatches(text, matcher.isCustom ? std::optional(deadline) : std::nullopt);
        // One failed search discards the line's finds and returns an error. The clock tells the
        // two causes apart: at or past the deadline the shared budget is gone, before it the
        // search met its own limit. A matcher without a label is named by its pattern.
        if (!found)
            return std::unexpected(RuleTimeout{matcher.label.value_or(matcher.expression.pattern()),
                                               std::chrono::steady_clock::now() >= deadline});
        for (const RegularExpression::Match& match : *found) {
            // An expression such as "x*" also matches between characters, where there is nothing
            // to cover.
            if (match.range().isEmpty()) continue;
            if (const std::optional<Rect> box = bounds(match.range(), ranges))
                candidates.push_back({matcher.kind, textIn(text, match.range()), *box, matcher.label});
        }
    }
    return candidates;
}

namespace {

// The runs of plain text in an expression (escaped punctuation included), single characters
// too, at most eight of them; character classes, escapes that stand for a class, counted
// repeats and the dot end a run.
std::vector<QString> expressionLiterals(const QString& pattern) {
    constexpr int maximumLiterals = 8;
    std::vector<QString> literals;
    QString run;
    auto endRun = [&] {
        if (!run.isEmpty() && std::ranges::find(literals, run) == literals.end()) literals.push_back(run);
        run.clear();
    };
    const QString special = QStringLiteral("^$.|?*+()");
    for (qsizetype index = 0; index < pattern.size(); ++index) {
        const QChar character = pattern[index];
        // An escaped letter or digit such as \d ends the run, while escaped punctuation joins it
        // as itself. The expression (ab|cd\.)+\d{2} therefore gives "ab" and "cd.".
        if (character == u'\\' && index + 1 < pattern.size()) {
            const QChar escaped = pattern[++index];
            if (escaped.isLetterOrNumber()) endRun();
            else run.append(escaped);
        } else if (character == u'[' || character == u'{') {
            // Skips to the closing bracket, taking a backslash and the character after it as one
            // step, so that in [a\]b] the escaped bracket does not end the class early.
            endRun();
            const QChar closing = character == u'[' ? u']' : u'}';
            while (index + 1 < pattern.size() && pattern[index + 1] != closing) index += pattern[index + 1] == u'\\' ? 2 : 1;
            ++index;
        } else if (special.contains(character) || !character.isPrint()) {
            endRun();
        } else {
            run.append(character);
        }
    }
    endRun();
    // Limits the work of finishesOnHardLines, which pairs each word with every other. Eight words
    // and up to four common characters make at most 144 pairs, each searched with two endings.
    if (std::ssize(literals) > maximumLiterals) literals.resize(maximumLiterals);
    return literals;
}

} // namespace

// True means that these particular lines finished in time, not that every possible line would.
bool finishesOnHardLines(const RegularExpression& expression, std::chrono::milliseconds budget) {
    // Long enough for any nested repetition to run away; recognised lines are rarely longer.
    constexpr int runLength = 64;
    // The expression's own printable characters are added once each to a few common ones, which
    // stand in for classes: "0" can meet a \d that never names a digit.
    QString characters = QStringLiteral("a0 -_.@/");
    for (const QChar character : expression.pattern())
        if (character.isPrint() && !characters.contains(character)) characters.append(character);
    std::vector<QString> runs;
    for (const QChar character : characters) runs.push_back(QString(runLength, character));
    runs.push_back(QStringLiteral("a ").repeated(runLength / 2));
    runs.push_back(QStringLiteral("a0").repeated(runLength / 2));
    // An alternation or repeat of the expression's own words, as in (ab|ab)+$ over "abab…ab!",
    // runs away on repeats of those words rather than of one character. Where the alternatives
    // differ by a dot or a class, as in (a.|.b)+$ or (\d.|.x)+$, the words are single characters
    // and what stands in for the dot or the class is any character: each word, and each pair of
    // words and common characters, as many times over as a character is in its run.
    std::vector<QString> words = expressionLiterals(expression.pattern());
    for (const QChar common : QStringLiteral("a0 ."))
        if (std::ranges::find(words, QString(common)) == words.end()) words.emplace_back(common);
    // Both orders of a pair are built: "ab" and "cd" give "abcd" and "cdab", each 32 times over. A
    // word paired with itself is not doubled, so "ab" is repeated 32 times.
    for (const QString& first : words)
        for (const QString& second : words) runs.push_back((first == second ? first : first + second).repeated(runLength / 2));
    // The clock starts once the lines are built, so the budget is spent on searching alone.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (const QString& run : runs) {
        // An expression that happens to accept one ending can succeed at once without
        // backtracking; the second ending gives it another chance to fail.
        for (const QChar end : {QChar(u'!'), QChar(u'\u00A7')}) {
            if (!expression.boundedMatches(run + end, deadline)) return false;
        }
    }
    return true;
}

// A heading opens a run that lasts until the first line that is neither a heading nor key-like.
// With a heading at 3, keys at 4 and 5, prose at 6 and a key at 7, the result is 4 and 5. The
// indices refer to the list passed in, so the caller must look them up against that same list.
std::set<int> nonSecretReferenceLineIndices(const std::vector<Line>& lines) {
    std::set<int> marked;
    bool afterHeading = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        const QString text = lineText(lines[index]).trimmed();
        if (PrivateHandoffTextClassifier::isNonSecretReferenceHeading(text)) {
            afterHeading = true;
        } else if (afterHeading && PrivateHandoffTextClassifier::isOpaqueKeyContinuation(text)) {
            marked.insert(int(index));
        } else {
            afterHeading = false;
        }
    }
    return marked;
}

// Two states are kept: inside a PEM block, where every line with text is taken, and after a secret
// heading, where key-like lines are taken until one is not. The BEGIN, END and heading lines are
// not candidates themselves.
Candidates multilineSecretCandidates(const std::vector<Line>& lines) {
    Candidates candidates;
    bool inside = false, after = false;
    for (const Line& line : lines) {
        if (line.empty()) {
            // A line without fragments ends both states, so a block whose END line was not
            // recognised stops here at the latest, or else at the end of the lines.
            inside = after = false;
            continue;
        }
        const QString text = lineText(line).trimmed();
        const auto append = [&] { candidates.push_back({Kind::secret, text, lineBox(line), std::nullopt}); };
        // Tested before the other states, so a new BEGIN line restarts the block even when the
        // previous one never closed.
        if (PrivateHandoffTextClassifier::isPEMPrivateKeyBegin(text)) {
            inside = true;
            after = false;
        } else if (inside) {
            if (PrivateHandoffTextClassifier::isPEMPrivateKeyEnd(text)) inside = false;
            else if (!text.isEmpty()) append();
        } else if (PrivateHandoffTextClassifier::isSecretHeading(text)) {
            after = true;
        } else if (after && PrivateHandoffTextClassifier::isOpaqueKeyContinuation(text)) {
            append();
        } else {
            after = false;
        }
    }
    return candidates;
}

} // namespace zentrope::PrivateHandoffLineCandidates
