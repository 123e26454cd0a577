/*
 * Gives the base tile its own symbol, tint, corner radius and inset; the base does all drawing and
 * placing.
 */
#include "RecognitionMiniIconTile.h"

#include "NamedColor.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

RecognitionMiniIconTile::RecognitionMiniIconTile(QWidget* parent)
    : RecognitionIconTile(Look{QStringLiteral("qrcode"), L("QR code"), 14, namedColor(NamedColor::systemPurple), 0.12,
                               7, 7},
                          parent) {}

} // namespace zentrope
