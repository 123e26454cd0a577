/*
 * Copies text character by character and replaces each control or line-separating character with a
 * printable escape, leaving the others untouched. The first helper picks the characters, the
 * second spells them.
 */
#include "AgentOutsideText.h"

namespace zentrope::AgentOutsideText {

namespace {

// Whether the character may break a line or hide what follows it in an agent's reading.
bool needsEscape(char16_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == u'\u2028' ||
           character == u'\u2029';
}

QString escape(char16_t character) {
    switch (character) {
    case u'\n': return QStringLiteral("\\n");
    case u'\r': return QStringLiteral("\\r");
    case u'\t': return QStringLiteral("\\t");
    default: break;
    }
    // Short codes are padded with zeros to a fixed width: 0x07 gives \x07, and 0x85 gives \x85.
    // Codes above 0xFF take four digits.
    const QString digits = QString::number(int(character), 16).toUpper();
    if (character > 0xFF) return QStringLiteral("\\u") + digits.rightJustified(4, u'0');
    return QStringLiteral("\\x") + digits.rightJustified(2, u'0');
}

} // namespace

QString oneLine(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (needsEscape(character.unicode())) result += escape(character.unicode());
        else result += character;
    }
    return result;
}

} // namespace zentrope::AgentOutsideText
