// The entry of the data-detector module: libphonenumber (with protobuf and its own ICU use) is
// mapped only once text is first scanned for phone numbers.

#include "LibPhoneNumberFinder.h"
#include "PluginLoader.h"

extern "C" ZENTROPE_PLUGIN_ENTRY const zentrope::platform::PhoneNumberFinder* zentrope_data_detector_module()
{
    static const zentrope::platform::LibPhoneNumberFinder finder;
    return &finder;
}
