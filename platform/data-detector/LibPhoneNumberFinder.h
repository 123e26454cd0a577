/*
 * Implements the phone number search on libphonenumber, with no state kept between calls.
 */
#pragma once

#include "PhoneNumberFinder.h"

namespace zentrope::platform {

class LibPhoneNumberFinder final : public PhoneNumberFinder {
public:
    std::vector<Utf16Range> phoneNumbers(QStringView text, const QString& region) const override;
};

} // namespace zentrope::platform
