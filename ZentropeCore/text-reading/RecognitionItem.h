#pragma once

#include <QString>

namespace zentrope {

// One copyable entry of a recognition: a transcript line or a QR payload.
struct RecognitionItem {
    enum class Kind { text, qr };

    Kind kind = Kind::text;
    QString value;

    friend bool operator==(const RecognitionItem&, const RecognitionItem&) = default;
};

} // namespace zentrope
