/*
 * Compares two names with an ICU collator created for each call, and falls back to Qt's
 * case-insensitive comparison when ICU fails.
 */
#include "LocalizedCompare.h"

#include "IcuText.h"

#include <unicode/coll.h>

#include <memory>

namespace zentrope::platform {

int localizedStandardCompare(const QString& a, const QString& b, const QString& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(locale.toStdString().c_str()), status));
    if (U_FAILURE(status) || !collator) return QString::compare(a, b, Qt::CaseInsensitive);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // ICU calls do nothing when handed a failed status, so a refused numeric setting must not
    // carry over into the comparison.
    status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(icutext::alias(a), icutext::alias(b), status);
    if (U_FAILURE(status)) return QString::compare(a, b, Qt::CaseInsensitive);
    return int(result);
}

} // namespace zentrope::platform
