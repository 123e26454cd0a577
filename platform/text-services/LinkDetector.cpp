#include "LinkDetector.h"

#include "RegularExpression.h"

#include <algorithm>
#include <optional>

namespace zentrope::platform {

namespace {

// Label rules of host names; the last label is letters only, in one letter case, so that
// version numbers ("v1.2") and words run together by recognition ("end.Next") stay text. The
// common top-level domains are known in any case, as people write "Example.Com".
const QString label = QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?");
const QString topLabel = QStringLiteral(
    "(?:[a-z]{2,63}|[A-Z]{2,63}|(?i:com|org|net|edu|gov|info|biz|io|dev|app|co|eu|de|uk|fr|es|it|nl|pl|tr|br|pt|ch|"
    "at|be|se|no|dk|fi|us|ca|au|jp|cn|in|ru))(?![A-Za-z0-9-])");
const QString pathTail = QStringLiteral("(?:[/?#][^\\s<>\"]*)?");

const RegularExpression& emailPattern()
{
    static const RegularExpression pattern =
        *RegularExpression::make(QStringLiteral("(?<![A-Za-z0-9._%+\\-])(?:mailto:)?[A-Za-z0-9._%+\\-]+@(?:")
                                     + label + QStringLiteral("\\.)+") + topLabel,
                                 {.caseInsensitive = false, .literal = false});
    return pattern;
}

const RegularExpression& schemePattern()
{
    static const RegularExpression pattern = *RegularExpression::make(
        QStringLiteral("(?<![A-Za-z0-9+.\\-])(?:https?|ftp)://[^\\s<>\"]+"), {.caseInsensitive = true, .literal = false});
    return pattern;
}

const RegularExpression& barePattern()
{
    static const RegularExpression pattern = *RegularExpression::make(
        QStringLiteral("(?<![A-Za-z0-9@.\\-/_])(?:") + label + QStringLiteral("\\.)+") + topLabel
            + QStringLiteral("(?::[0-9]{1,5})?") + pathTail,
        {.caseInsensitive = false, .literal = false});
    return pattern;
}

// Sentence punctuation after an address belongs to the sentence, and so does a closing
// bracket that the address never opened.
qsizetype trimmedLength(QStringView shown)
{
    qsizetype length = shown.size();
    while (length > 0) {
        const QChar last = shown[length - 1];
        if (QStringLiteral(".,;:!?'\"").contains(last)) {
            --length;
            continue;
        }
        const int pair = QStringLiteral(")]}").indexOf(last);
        if (pair >= 0) {
            const QChar open = QStringLiteral("([{")[pair];
            const QStringView kept = shown.first(length);
            if (kept.count(open) < kept.count(last)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

struct Candidate {
    DetectedLink link;
    int priority;
};

void collect(QStringView text, const RegularExpression& pattern, int priority, bool trims,
             QString (*toUrl)(QStringView), std::vector<Candidate>& out)
{
    for (const auto& match : pattern.matches(text)) {
        Utf16Range range = match.range();
        if (trims)
            range.length = trimmedLength(text.sliced(range.location, range.length));
        if (range.isEmpty())
            continue;
        out.push_back({{toUrl(text.sliced(range.location, range.length)), range}, priority});
    }
}

} // namespace

std::vector<DetectedLink> LinkDetector::links(QStringView text)
{
    std::vector<Candidate> candidates;
    collect(text, emailPattern(), 0, false,
            [](QStringView shown) {
                return shown.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)
                    ? shown.toString()
                    : QStringLiteral("mailto:") + shown.toString();
            },
            candidates);
    collect(text, schemePattern(), 1, true, [](QStringView shown) { return shown.toString(); }, candidates);
    collect(text, barePattern(), 2, true, [](QStringView shown) { return QStringLiteral("http://") + shown.toString(); },
            candidates);
    // Earlier text first; of two candidates at one place the e-mail address, then the address
    // with a scheme wins. Later candidates that overlap a kept one are dropped.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.link.range.location != b.link.range.location)
            return a.link.range.location < b.link.range.location;
        return a.priority < b.priority;
    });
    std::vector<DetectedLink> result;
    for (Candidate& candidate : candidates) {
        if (!result.empty() && candidate.link.range.location < result.back().range.end())
            continue;
        result.push_back(std::move(candidate.link));
    }
    return result;
}

} // namespace zentrope::platform
