/*
 * Judges whether a palette is dark, and reads or replaces the current Appearance through
 * SharedService.
 */
#include "Appearance.h"

#include "PaletteAppearance.h"
#include "SharedService.h"

#include <QPalette>

namespace zentrope::platform {

bool Appearance::isDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255: 127 is dark, 128 is not.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

Appearance& Appearance::current() {
    return *SharedService<Appearance, PaletteAppearance>::get();
}

void Appearance::setCurrent(std::shared_ptr<Appearance> appearance) {
    SharedService<Appearance, PaletteAppearance>::set(std::move(appearance));
}

} // namespace zentrope::platform
