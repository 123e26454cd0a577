#include "PaymentCardMasking.h"

#include "PaymentCard.h"
#include "RegularExpression.h"

#include <optional>

namespace zentrope {

namespace {

const std::optional<platform::RegularExpression>& cardNumberPattern() {
    static const std::optional<platform::RegularExpression> pattern = [] {
        auto compiled = platform::RegularExpression::make(
            QStringLiteral("(?<![0-9])[0-9](?:[ -]?[0-9]){11,18}(?![0-9])"));
        return compiled ? std::optional(std::move(*compiled)) : std::nullopt;
    }();
    return pattern;
}

} // namespace

QString maskedCardNumbers(const QString& text) {
    const auto& pattern = cardNumberPattern();
    if (!pattern) return text;
    const auto matches = pattern->matches(text);
    QString result = text;
    // From the last match back, so replacing one never moves those still to come.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const platform::Utf16Range range = match->range();
        if (const auto card = PaymentCard::make(QStringView(text).mid(range.location, range.length))) {
            result.replace(range.location, range.length, card->maskedNumber());
        }
    }
    return result;
}

} // namespace zentrope
