/*
 * Turns a failed append into localised text for the user; the would-be width and height are filled
 * in only for the size-limit kind.
 */
#include "EditSessionError.h"

#include "ZentropeLocalisation.h"

namespace zentrope {

QString EditSessionError::message() const {
    switch (kind) {
    case Kind::compositionTooLarge:
        return LF(QStringLiteral("That composition is too large to edit (%1$ld×%2$ld pixels)."),
                  static_cast<qlonglong>(width), static_cast<qlonglong>(height));
    case Kind::compositionAllocationFailed:
        return L(QStringLiteral("Zentrope could not allocate the composition canvas."));
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

} // namespace zentrope
