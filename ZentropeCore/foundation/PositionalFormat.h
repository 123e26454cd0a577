#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>

namespace zentrope {

// Fills a printf-style format whose specifiers may carry positions ("%1$@", "%2$ld",
// "%.3f", "%@", "%%") with the arguments, formatting numbers in the given locale:
//   @ s       text (any argument, by its text form)
//   d i ld …  whole numbers, with the locale's digit grouping
//   u lu …    unsigned whole numbers
//   f         fixed-point reals (precision 6 unless given), grouped
//   g e       reals in the shortest or scientific form
//   x X       hexadecimal
// A specifier without an argument, or with a width or precision beyond `maximumFieldWidth`,
// is left as it stands: formats come from tables on disk, and "%2147483647d" must not
// allocate gigabytes.
QString formatPositional(const QString& format, const QLocale& locale, const QVariantList& arguments);

inline constexpr int maximumFieldWidth = 1024;

// False when a specifier of the format has a width or precision beyond the bound.
bool hasBoundedSpecifiers(const QString& format);

} // namespace zentrope
