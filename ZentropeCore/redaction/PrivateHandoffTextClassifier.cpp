#include "PrivateHandoffTextClassifier.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace zentrope::PrivateHandoffTextClassifier {

namespace {

using platform::RegularExpression;
using platform::Utf16Range;

const QStringList maskedCardPatterns = {
    QStringLiteral(R"((?<!\w)(?:[0-9•*xX·●]{4}[\s-]){3}[0-9]{4}(?!\w))"),
    QStringLiteral(R"((?<!\w)[0-9•*xX·●]{4}[\s-][•*xX·●]{6}[\s-][•*xX·●][0-9]{4}(?!\w))"),
    QStringLiteral(R"((?<!\w)(?:[0-9]{4,6})?[•*xX·●]{4,12}[0-9]{4}(?!\w))"),
    QStringLiteral(R"((?i)\b(?:visa|mastercard|master\s+card|amex|american\s+express|discover|credit\s+card|)"
                   R"(debit\s+card|payment\s+card|card(?:\s+number)?|cc)\b[\s:#–—-]*(?:(?:ending\s+in|ends\s+in|)"
                   R"(no\.?)\s*)?(?:(?:[•*xX·●]{2,4}[\s-]*){1,3})?[0-9]{4}\b)"),
    QStringLiteral(R"((?i)\b(?:ending|ends)\s+in\s+(?:[•*xX·●]{2,4}[\s-]*)?[0-9]{4}\b)"),
};

struct Pattern {
    QString text;
    std::optional<RegularExpression> expression;
    explicit Pattern(QString pattern) : text(std::move(pattern)) {
        if (auto compiled = RegularExpression::make(text)) expression = std::move(*compiled);
    }
    bool matchesIn(QStringView subject) const { return expression && expression->firstMatch(subject).has_value(); }
};

struct Expressions {
    std::vector<Pattern> maskedCards;
    Pattern collapsedMaskedCard{QStringLiteral(R"(^(?:[•*·●∙]\s*){1,16}[0-9]{4}$)")};
    Pattern phoneLabelBeforeMatch{
        QStringLiteral(R"((?i)\b(?:phone|tel|telephone|mobile|cell|fax|call|whatsapp|sms|contact)\b[\s.:#–—=-]*$)")};
    Pattern nonPhoneLabelBeforeMatch{QStringLiteral(
        R"((?i)\b(?:order|invoice|receipt|reference|ref|transaction|tx|txn|confirmation|tracking|ticket|case|)"
        R"(booking|shipment|account|customer|member|user|client|session|checkout|payment|billing|serial|sku|item|)"
        R"(po|purchase|document|doc|batch|id)\b(?:[\s.#_-]*(?:id|no\.?|number|num|ref|reference|#))?[\s:#–—=-]*$)")};
    Pattern dateLike{QStringLiteral(R"(^(?:\d{4}[-/.]\d{1,2}[-/.]\d{1,2}|\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4})$)")};
    Pattern versionLike{QStringLiteral(R"(^\d+\.\d+(?:\.\d+){1,3}$)")};
    Pattern dottedPhone{QStringLiteral(R"(^\d{3}\.\d{3}\.\d{4}$)")};
    Pattern pemBegin{QStringLiteral(R"([-–—]+\s*BEGIN\s+[A-Z0-9 ]*PRIVATE KEY(?:\s+BLOCK)?\s*[-–—]+)")};
    Pattern pemEnd{QStringLiteral(R"([-–—]+\s*END\s+[A-Z0-9 ]*PRIVATE KEY(?:\s+BLOCK)?\s*[-–—]+)")};
    Pattern secretHeading{QStringLiteral(
        R"((?i)^(?:your\s+)?(?:private|secret|signing|master|encryption|ssh|api|licen[cs]e|recovery)\s+)"
        R"((?:key|token|code|passphrase)(?:\s*[:=-])?$|^password\s*[:=-]?$)")};
    Pattern nonSecretReferenceHeading{QStringLiteral(
        R"((?i)^(?:order|invoice|receipt|transaction|confirmation|tracking|checkout|session)\s+)"
        R"((?:id|no\.?|number|ref|reference)(?:\s*[:=-])?$)")};
    Pattern opaqueKeyContinuation{QStringLiteral(R"(^[A-Za-z0-9+/_=.-]{8,}$)")};
    Pattern hex64{QStringLiteral(R"(^(?:0x)?[0-9a-fA-F]{32,}$)")};

    Expressions() {
        for (const QString& pattern : maskedCardPatterns) maskedCards.emplace_back(pattern);
    }
    std::vector<const Pattern*> all() const {
        std::vector<const Pattern*> result;
        for (const Pattern& pattern : maskedCards) result.push_back(&pattern);
        for (const Pattern* pattern : {&collapsedMaskedCard, &phoneLabelBeforeMatch, &nonPhoneLabelBeforeMatch, &dateLike,
                                       &versionLike, &dottedPhone, &pemBegin, &pemEnd, &secretHeading,
                                       &nonSecretReferenceHeading, &opaqueKeyContinuation, &hex64})
            result.push_back(pattern);
        return result;
    }
};

const Expressions& expressions() {
    static const Expressions compiled;
    return compiled;
}

int maskGlyphCount(QStringView text) {
    int count = 0;
    for (const char32_t character : text.toUcs4())
        if (isMaskGlyph(character)) ++count;
    return count;
}

bool sharesUnits(Utf16Range a, Utf16Range b) { return a.location < b.end() && b.location < a.end(); }

int numericCharacterCount(QStringView text) {
    int count = 0;
    for (const char32_t character : text.toUcs4())
        if (QChar::digitValue(character) >= 0 || QChar::category(character) == QChar::Number_Letter ||
            QChar::category(character) == QChar::Number_Other)
            ++count;
    return count;
}

} // namespace

bool isMaskGlyph(char32_t character) {
    return character == U'*' || character == U'•' || character == U'x' || character == U'X' || character == U'·' ||
           character == U'●';
}

std::vector<Utf16Range> maskedCardMatches(QStringView text) {
    std::vector<Utf16Range> accepted;
    const std::vector<Pattern>& patterns = expressions().maskedCards;
    for (size_t index = 0; index < patterns.size(); ++index) {
        if (!patterns[index].expression) continue;
        for (const RegularExpression::Match& match : patterns[index].expression->matches(text)) {
            const Utf16Range range = match.range();
            if (range.isEmpty()) continue;
            if (index < 3 && maskGlyphCount(text.mid(range.location, range.length)) < 2) continue;
            if (std::any_of(accepted.begin(), accepted.end(), [&](Utf16Range other) { return sharesUnits(other, range); }))
                continue;
            accepted.push_back(range);
        }
    }
    return accepted;
}

bool isCollapsedMaskedCard(QStringView text) { return expressions().collapsedMaskedCard.matchesIn(text.trimmed()); }

bool isLikelyPhoneNumber(QStringView candidate, Utf16Range range, QStringView lineText) {
    const Expressions& e = expressions();
    const QStringView trimmed = candidate.trimmed();
    const int digits = numericCharacterCount(trimmed);
    if (digits < 7 || digits > 15) return false;
    const QStringView prefix = lineText.left(std::min<qsizetype>(range.location, lineText.size()));
    const bool labelled = e.phoneLabelBeforeMatch.matchesIn(prefix);
    if (e.dateLike.matchesIn(trimmed)) return false;
    if (labelled) return true;
    if (e.versionLike.matchesIn(trimmed) && !e.dottedPhone.matchesIn(trimmed)) return false;
    if (e.nonPhoneLabelBeforeMatch.matchesIn(prefix)) return false;
    QStringView spaced = prefix;
    while (!spaced.isEmpty() && (spaced.back() == u' ' || spaced.back() == u'\t')) spaced.chop(1);
    if (spaced.endsWith(u'#')) return false;
    if (trimmed.startsWith(u'#')) return false;
    for (const QChar mark : {u'+', u'(', u')', u' ', u'-', u'.'})
        if (trimmed.contains(mark)) return true;
    return digits > 9;
}

bool isPEMPrivateKeyBegin(QStringView text) { return expressions().pemBegin.matchesIn(text); }
bool isPEMPrivateKeyEnd(QStringView text) { return expressions().pemEnd.matchesIn(text); }
bool isSecretHeading(QStringView text) { return expressions().secretHeading.matchesIn(text.trimmed()); }
bool isNonSecretReferenceHeading(QStringView text) {
    return expressions().nonSecretReferenceHeading.matchesIn(text.trimmed());
}

bool isOpaqueKeyContinuation(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' ') || trimmed.contains(u'@')) return false;
    const QString lower = trimmed.toString().toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) return false;
    if (expressions().hex64.matchesIn(trimmed)) return true;
    if (!expressions().opaqueKeyContinuation.matchesIn(trimmed)) return false;
    const bool upper = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isUpper(); });
    const bool lowerCase = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isLower(); });
    const bool digit = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    return int(upper) + int(lowerCase) + int(digit) >= 2;
}

std::vector<QString> expressionPatterns() {
    std::vector<QString> result;
    for (const Pattern* pattern : expressions().all()) result.push_back(pattern->text);
    return result;
}

} // namespace zentrope::PrivateHandoffTextClassifier
