#include "PrivateHandoffSuggestion.h"

#include "Graphemes.h"
#include "PaymentCard.h"
#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {

using Kind = PrivateHandoffSuggestion::Kind;

constexpr std::array kinds{Kind::email, Kind::phone, Kind::address, Kind::paymentCard,
                           Kind::qr,    Kind::secret, Kind::custom, Kind::face};

QString bullets(int count) { return QString(count, QChar(0x2022)); }

QString maskedEmail(const QString& text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 0) return bullets(6);
    const QString local = text.left(at);
    const std::vector<QStringView> characters = platform::graphemes(local);
    QString result = (characters.empty() ? bullets(1) : characters.front().toString()) + bullets(3) + u'@';
    if (at + 1 < text.size()) result += bullets(4);
    return result;
}

QString maskedPhone(const QString& text) {
    QString digits;
    for (const QChar character : text) {
        const int value = character.digitValue();
        if (value >= 0) digits += QString::number(value);
    }
    if (digits.size() <= 4) return bullets(4);
    const int count = std::min(std::max(int(digits.size()) - 4, 4), 8);
    return bullets(count) + digits.right(4);
}

QString maskedSecret(const QString& text) {
    const platform::GraphemeIndex characters(text);
    if (characters.count() < 9) return bullets(6);
    return text.left(characters.utf16Offset(4)) + bullets(6);
}

} // namespace

QString PrivateHandoffSuggestion::mask(const QString& value, Kind kind) {
    const QString text = value.trimmed();
    switch (kind) {
    case Kind::email: return maskedEmail(text);
    case Kind::phone: return maskedPhone(text);
    case Kind::paymentCard: {
        const std::optional<PaymentCard> card = PaymentCard::make(text);
        return card ? card->maskedNumber() : bullets(6);
    }
    case Kind::secret: return maskedSecret(text);
    case Kind::qr: return L(QStringLiteral("QR code detected"));
    case Kind::face: return L(QStringLiteral("Face detected"));
    case Kind::address:
    case Kind::custom: return bullets(6);
    }
    return bullets(6);
}

QString PrivateHandoffSuggestion::title(Kind kind) {
    switch (kind) {
    case Kind::email: return L(QStringLiteral("Email address"));
    case Kind::phone: return L(QStringLiteral("Phone number"));
    case Kind::address: return L(QStringLiteral("Address"));
    case Kind::paymentCard: return L(QStringLiteral("Payment card"));
    case Kind::qr: return L(QStringLiteral("QR code"));
    case Kind::secret: return L(QStringLiteral("Secret or key"));
    case Kind::custom: return L(QStringLiteral("Custom rule"));
    case Kind::face: return L(QStringLiteral("Face"));
    }
    return {};
}

QString PrivateHandoffSuggestion::rawValue(Kind kind) {
    switch (kind) {
    case Kind::email: return QStringLiteral("email");
    case Kind::phone: return QStringLiteral("phone");
    case Kind::address: return QStringLiteral("address");
    case Kind::paymentCard: return QStringLiteral("paymentCard");
    case Kind::qr: return QStringLiteral("qr");
    case Kind::secret: return QStringLiteral("secret");
    case Kind::custom: return QStringLiteral("custom");
    case Kind::face: return QStringLiteral("face");
    }
    return {};
}

std::optional<Kind> PrivateHandoffSuggestion::kindFromRawValue(const QString& raw) {
    for (const Kind kind : kinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::span<const Kind> PrivateHandoffSuggestion::allKinds() { return kinds; }

} // namespace zentrope
