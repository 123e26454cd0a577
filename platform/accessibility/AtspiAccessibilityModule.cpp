// The entry of the accessibility module: AT-SPI with GObject and libffi is mapped only once
// another application's elements are first asked for.

#include "AtspiAccessibility.h"
#include "PluginLoader.h"

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::Accessibility* zentrope_accessibility_module() {
    static zentrope::platform::AtspiAccessibility accessibility;
    return &accessibility;
}
