/*
 * Scans a format once from left to right, copying plain text and putting an argument in place of
 * each specifier. One parser reads the specifiers both for filling a format and for checking it in
 * advance, so the two agree on widths and precisions. Parsing only collects numbers; the bound is
 * tested before an argument is formatted, so an oversized width never reaches the padding.
 */
#include "PositionalFormat.h"

#include <climits>
#include <optional>

namespace zentrope {

namespace {

struct Specifier {
    int position = 0;      // 1-based, 0 when not given
    int precision = -1;
    int width = 0;
    bool zeroPad = false;
    bool leftAlign = false;
    QChar conversion;
};

QString formatArgument(const Specifier& specifier, const QVariant& arg, const QLocale& locale) {
    QString text;
    switch (specifier.conversion.unicode()) {
    case '@':
    case 's':
        text = arg.toString();
        break;
    case 'd':
    case 'i':
        text = locale.toString(arg.toLongLong());
        break;
    case 'u':
        text = locale.toString(arg.toULongLong());
        break;
    case 'f':
    case 'F':
        text = locale.toString(arg.toDouble(), 'f', specifier.precision < 0 ? 6 : specifier.precision);
        break;
    case 'e':
    case 'E':
        text = locale.toString(arg.toDouble(), specifier.conversion.toLatin1(), specifier.precision < 0 ? 6 : specifier.precision);
        break;
    case 'g':
    case 'G':
        text = locale.toString(arg.toDouble(), specifier.conversion.toLatin1(),
                               specifier.precision < 0 ? QLocale::FloatingPointShortest : specifier.precision);
        break;
    case 'x':
        text = QString::number(arg.toULongLong(), 16);
        break;
    case 'X':
        text = QString::number(arg.toULongLong(), 16).toUpper();
        break;
    case 'c':
        text = QChar(static_cast<char16_t>(arg.toUInt()));
        break;
    default:
        text = arg.toString();
        break;
    }
    // The width applies after the locale has grouped the digits, so separators take up room in it.
    // "%05d" with 42 gives "00042"; with "-" as well the fill is spaces on the right, since zeros
    // there would change the number.
    if (text.size() < specifier.width) {
        const QChar fill = specifier.zeroPad && !specifier.leftAlign ? u'0' : u' ';
        text = specifier.leftAlign ? text.leftJustified(specifier.width, fill) : text.rightJustified(specifier.width, fill);
    }
    return text;
}

bool isLengthModifier(QChar c) { return c == u'l' || c == u'h' || c == u'q' || c == u'z' || c == u'j' || c == u't' || c == u'L'; }

// The digits starting at `i`, as a number; past the bound (or overflowing) when too long.
int digitsAt(const QString& format, qsizetype& i) {
    const qsizetype start = i;
    while (i < format.size() && format[i].isDigit()) ++i;
    // Nine digits reach at most 999,999,999, which fits an int; ten may not. INT_MAX fails the
    // width bound and, as a position, lies beyond the end of the arguments.
    if (i - start > 9) return INT_MAX;
    return i > start ? format.mid(start, i - start).toInt() : 0;
}

// One specifier after its "%" at `i`; `i` ends after it. None when the format ends first.
std::optional<Specifier> parseSpecifier(const QString& format, qsizetype& i) {
    const qsizetype n = format.size();
    Specifier specifier;
    qsizetype j = i;
    // Looks ahead with j, because leading digits may be a position or a width. In "%2$5d" the "$"
    // makes 2 the position; in "%12d" i has not moved, so 12 is read again as the width.
    const int position = digitsAt(format, j);
    if (j > i && j < n && format[j] == u'$') {
        specifier.position = position;
        i = j + 1;
    }
    while (i < n && (format[i] == u'-' || format[i] == u'0' || format[i] == u'+' || format[i] == u' ' || format[i] == u'\'')) {
        if (format[i] == u'-') specifier.leftAlign = true;
        if (format[i] == u'0') specifier.zeroPad = true;
        ++i;
    }
    specifier.width = digitsAt(format, i);
    // A point with no digits after it, as in "%.f", gives precision 0 and not the default of 6.
    if (i < n && format[i] == u'.') specifier.precision = digitsAt(format, ++i);
    while (i < n && isLengthModifier(format[i])) ++i;
    if (i >= n) return std::nullopt;
    specifier.conversion = format[i++];
    return specifier;
}

bool isBounded(const Specifier& specifier) {
    return specifier.width <= maximumFieldWidth && specifier.precision <= maximumFieldWidth;
}

} // namespace

bool hasBoundedSpecifiers(const QString& format) {
    for (qsizetype i = 0; i < format.size();) {
        if (format[i++] != u'%') continue;
        if (i < format.size() && format[i] == u'%') {
            ++i;
            continue;
        }
        const std::optional<Specifier> specifier = parseSpecifier(format, i);
        // A specifier cut off by the end of the format does not count, since formatting copies it
        // unchanged.
        if (specifier && !isBounded(*specifier)) return false;
    }
    return true;
}

QString formatPositional(const QString& format, const QLocale& locale, const QVariantList& arguments) {
    QString out;
    out.reserve(format.size() + 16);
    int nextSequential = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out.append(u'%');
            i += 2;
            continue;
        }
        const qsizetype start = i++;
        const std::optional<Specifier> specifier = parseSpecifier(format, i);
        if (!specifier) {
            out.append(format.mid(start));
            break;
        }
        // Only specifiers without a position advance the counter: "%2$@ %@" with a and b gives "b
        // a". One that is then left as it stands for its width has still used up its argument.
        const qsizetype index = specifier->position > 0 ? qsizetype(specifier->position) - 1 : nextSequential++;
        if (index < 0 || index >= arguments.size() || !isBounded(*specifier)) {
            out.append(format.mid(start, i - start));
            continue;
        }
        out.append(formatArgument(*specifier, arguments.at(index), locale));
    }
    return out;
}

} // namespace zentrope
