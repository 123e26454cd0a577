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
// A specifier without an argument is left as it stands.
QString formatPositional(const QString& format, const QLocale& locale, const QVariantList& arguments);

} // namespace zentrope
