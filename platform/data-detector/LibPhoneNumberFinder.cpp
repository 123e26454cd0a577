/*
 * Searches a UTF-8 copy of the line with libphonenumber's matcher and turns its byte offsets back
 * into UTF-16 ranges.
 */
#include "LibPhoneNumberFinder.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <limits>

namespace zentrope::platform {

namespace {

// libphonenumber gives byte offsets into UTF-8; the scan counts UTF-16 code units.
Utf16Range utf16Range(const QByteArray& utf8, int start, int length)
{
    // Decoding the bytes before the match counts their UTF-16 units: after an emoji and a space,
    // byte 5 becomes position 3.
    const qsizetype from = QString::fromUtf8(utf8.constData(), start).size();
    const qsizetype count = QString::fromUtf8(utf8.constData() + start, length).size();
    return {from, count};
}

} // namespace

std::vector<Utf16Range> LibPhoneNumberFinder::phoneNumbers(QStringView text, const QString& region) const
{
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    const QByteArray utf8 = text.toUtf8();
    // POSSIBLE accepts numbers by length without checking that they are assigned; the largest try
    // count keeps rejected candidates from ending the search early.
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8.toStdString(), region.toStdString(),
                               PhoneNumberMatcher::POSSIBLE, std::numeric_limits<int>::max());
    PhoneNumberMatch match;
    std::vector<Utf16Range> found;
    while (matcher.HasNext() && matcher.Next(&match)) found.push_back(utf16Range(utf8, match.start(), match.length()));
    return found;
}

} // namespace zentrope::platform
