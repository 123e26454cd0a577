#pragma once

#include <QString>

namespace zentrope {

// Masks card numbers wherever recognised text leaves a reader without the user revealing
// them: every run of 12 to 19 digits, with single spaces or hyphens between digits and no
// digit right before or after, that is a valid card number is replaced in place by its
// masked form. The rest of the text is unchanged.
QString maskedCardNumbers(const QString& text);

} // namespace zentrope
