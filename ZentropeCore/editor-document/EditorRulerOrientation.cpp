/*
 * Turns a ruler's axis into its localised name; a value other than vertical takes the horizontal
 * wording.
 */
#include "EditorRulerOrientation.h"

#include "ZentropeLocalisation.h"

namespace zentrope {

QString displayName(EditorRulerOrientation orientation) {
    return orientation == EditorRulerOrientation::vertical ? L(QStringLiteral("Vertical ruler"))
                                                           : L(QStringLiteral("Horizontal ruler"));
}

} // namespace zentrope
