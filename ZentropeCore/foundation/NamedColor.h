#pragma once

#include <QColor>

class QWidget;

namespace zentrope {

// The desktop-independent colours the surfaces and the editor name: text levels, separators,
// backgrounds, the accent and the system palette, each with a light and a dark value. They
// are fixed so that a capture's chrome looks the same whatever the Qt theme; views resolve
// them again when platform::Appearance announces a change.
enum class NamedColor {
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    text,
    disabledControlText,
    separator,
    windowBackground,
    controlBackground,
    textBackground,
    underPageBackground,
    controlAccent,
    link,
    systemRed,
    systemOrange,
    systemYellow,
    systemGreen,
    systemMint,
    systemTeal,
    systemCyan,
    systemBlue,
    systemIndigo,
    systemPurple,
    systemPink,
    systemBrown,
    systemGray,
};

// The colour in the light or the dark appearance.
QColor namedColor(NamedColor color, bool dark);
// The colour in the current appearance (platform::Appearance::current()).
QColor namedColor(NamedColor color);

// Gives a label, checkbox or button its text colour in the current appearance; a disabled
// control keeps the style's dimmed text.
void setTextColor(QWidget* view, NamedColor color);

} // namespace zentrope
