#pragma once

#include "Geometry.h"

#include <QString>

#include <optional>
#include <span>

namespace zentrope {

// One finding of a sensitive-data scan: its kind, the rectangle to redact (image pixels, origin
// at the bottom left) and a masked text that says what was found without showing it. The
// whole found value never leaves the scan; suggestions are never stored.
struct PrivateHandoffSuggestion {
    enum class Kind { email, phone, address, paymentCard, qr, secret, custom, face };

    int id = 0;
    Kind kind = Kind::email;
    Rect bounds;
    QString maskedValue;
    std::optional<QString> label;

    PrivateHandoffSuggestion(int id, Kind kind, const Rect& bounds, QString maskedValue,
                             std::optional<QString> label = std::nullopt)
        : id(id), kind(kind), bounds(bounds.standardized()), maskedValue(std::move(maskedValue)), label(std::move(label)) {}
    // Masks the found value first.
    static PrivateHandoffSuggestion withValue(int id, Kind kind, const Rect& bounds, const QString& value,
                                              std::optional<QString> label = std::nullopt) {
        return {id, kind, bounds, mask(value, kind), std::move(label)};
    }

    const QString& displayText() const { return maskedValue; }
    QString title() const { return label ? *label : title(kind); }

    // Never fails, and never holds the whole value.
    static QString mask(const QString& value, Kind kind);

    static QString title(Kind kind);
    static QString rawValue(Kind kind);
    // Exactly one of the eight raw values, case included.
    static std::optional<Kind> kindFromRawValue(const QString& raw);
    static std::span<const Kind> allKinds();

    friend bool operator==(const PrivateHandoffSuggestion&, const PrivateHandoffSuggestion&) = default;
};

// What the user decided about one suggestion in the review; held in maps keyed by the
// suggestion's id, never stored.
enum class PrivateHandoffDecision { accepted, rejected };

} // namespace zentrope
