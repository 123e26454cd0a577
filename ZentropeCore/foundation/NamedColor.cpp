/*
 * Resolves a colour name to a fixed RGBA value for the light or the dark appearance. One table
 * holds both values of a name; the two-argument lookup picks a side, the one-argument form asks
 * the current appearance which side applies, and the palette helper goes through that form.
 * Nothing is cached here, so a later lookup follows a changed appearance, while a palette already
 * set keeps its colours until it is set again.
 */
#include "NamedColor.h"

#include "Appearance.h"

#include <QWidget>

namespace zentrope {

namespace {

struct Pair {
    QRgb light;
    QRgb dark;
};

// Alpha is stored beside the channels, not multiplied into them: grey(0, 127) is black at about
// half opacity.
constexpr QRgb grey(int value, int alpha = 255) { return qRgba(value, value, value, alpha); }

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// name that was added without values.
Pair values(NamedColor color) {
    switch (color) {
    case NamedColor::label: return {grey(0, 216), grey(255, 216)};
    case NamedColor::secondaryLabel: return {grey(0, 127), grey(255, 140)};
    case NamedColor::tertiaryLabel: return {grey(0, 66), grey(255, 63)};
    case NamedColor::quaternaryLabel: return {grey(0, 25), grey(255, 25)};
    case NamedColor::text: return {grey(0), grey(255)};
    case NamedColor::disabledControlText: return {grey(0, 63), grey(255, 63)};
    case NamedColor::separator: return {grey(0, 25), grey(255, 25)};
    case NamedColor::windowBackground: return {grey(236), grey(50)};
    case NamedColor::controlBackground: return {grey(255), grey(30)};
    case NamedColor::textBackground: return {grey(255), grey(30)};
    case NamedColor::underPageBackground: return {grey(150, 230), grey(40)};
    case NamedColor::controlAccent: return {qRgb(0, 122, 255), qRgb(10, 132, 255)};
    case NamedColor::link: return {qRgb(0, 104, 218), qRgb(65, 156, 255)};
    case NamedColor::systemRed: return {qRgb(255, 59, 48), qRgb(255, 69, 58)};
    case NamedColor::systemOrange: return {qRgb(255, 149, 0), qRgb(255, 159, 10)};
    case NamedColor::systemYellow: return {qRgb(255, 204, 0), qRgb(255, 214, 10)};
    case NamedColor::systemGreen: return {qRgb(40, 205, 65), qRgb(50, 215, 75)};
    case NamedColor::systemMint: return {qRgb(0, 199, 190), qRgb(102, 212, 207)};
    case NamedColor::systemTeal: return {qRgb(89, 173, 196), qRgb(106, 196, 220)};
    case NamedColor::systemCyan: return {qRgb(85, 190, 240), qRgb(90, 200, 245)};
    case NamedColor::systemBlue: return {qRgb(0, 122, 255), qRgb(10, 132, 255)};
    case NamedColor::systemIndigo: return {qRgb(88, 86, 214), qRgb(94, 92, 230)};
    case NamedColor::systemPurple: return {qRgb(175, 82, 222), qRgb(191, 90, 242)};
    case NamedColor::systemPink: return {qRgb(255, 45, 85), qRgb(255, 55, 95)};
    case NamedColor::systemBrown: return {qRgb(162, 132, 94), qRgb(172, 142, 104)};
    case NamedColor::systemGray: return {qRgb(142, 142, 147), qRgb(152, 152, 157)};
    }
    // Reached only by a value that is none of the enumerators; it gets the same opaque black and
    // white as text.
    return {grey(0), grey(255)};
}

} // namespace

QColor namedColor(NamedColor color, bool dark) {
    const Pair pair = values(color);
    // fromRgba keeps the alpha. The QColor constructor that takes a QRgb ignores it and would make
    // the translucent label levels opaque.
    return QColor::fromRgba(dark ? pair.dark : pair.light);
}

QColor namedColor(NamedColor color) {
    return namedColor(color, platform::Appearance::current().isDark());
}

// Edits a copy of the widget's palette and sets it back, so the other roles keep their colours.
// The view must not be null.
void setTextColor(QWidget* view, NamedColor color) {
    QPalette colors = view->palette();
    // The Disabled group is left out on purpose: writing it would give disabled controls the full
    // text colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::WindowText, namedColor(color));
        colors.setColor(group, QPalette::ButtonText, namedColor(color));
    }
    view->setPalette(colors);
}

} // namespace zentrope
