/*
 * Asks the plugin loader for the data-detector module's entry function and passes on its result,
 * error included.
 */
#include "PhoneNumberFinder.h"

#include "PluginLoader.h"

namespace zentrope::platform {

std::expected<const PhoneNumberFinder*, QString> PhoneNumberFinder::load()
{
    return PluginLoader::load<const PhoneNumberFinder>(QStringLiteral("data-detector"), "zentrope_data_detector_module");
}

} // namespace zentrope::platform
