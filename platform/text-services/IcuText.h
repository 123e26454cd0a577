#pragma once

// Views of QString text as ICU strings without copying: QString is UTF-16 like ICU, so the
// buffers are shared. Internal to this folder.

#include <QStringView>

#include <unicode/unistr.h>

namespace zentrope::platform::icutext {

// A read-only ICU string over the view's buffer; valid while the viewed text lives.
inline icu::UnicodeString alias(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

inline QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The code point that starts the text (0 for an empty text).
inline char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

} // namespace zentrope::platform::icutext
