#pragma once

#include "ImageRef.h"
#include "PaymentCard.h"

#include <QByteArray>

#include <optional>

namespace zentrope {

// Draws a clean picture of a payment card: a dark blue card on a transparent background
// with a chip, a contactless mark, the number (masked by default), a label, the product
// wordmark and the brand's mark. Stateless; callable from any thread.
class PaymentCardRenderer {
public:
    PaymentCardRenderer() = delete;

    static constexpr int imageWidth = 1200;
    static constexpr int imageHeight = 756;

    // The card image, or none when the bitmap cannot be made.
    static ImageRef render(const PaymentCard& card, bool masked = true);
    // The card image as PNG, or none when rendering or encoding fails.
    static std::optional<QByteArray> pngData(const PaymentCard& card, bool masked = true);
};

} // namespace zentrope
