#include "Accessibility.h"

#include "PluginLoader.h"
#include "SharedService.h"

#include <mutex>

namespace zentrope::platform {

namespace {

// AT-SPI, from the accessibility module, loaded by the first question rather than at start.
// Without the module nothing is trusted and no element is found; the loader has said why in the
// log.
class ModuleAccessibility final : public Accessibility {
public:
    bool isTrusted(bool prompt) override {
        Accessibility* accessibility = loaded();
        return accessibility && accessibility->isTrusted(prompt);
    }

    AccessibleElementRef focusedApplication() override {
        Accessibility* accessibility = loaded();
        return accessibility ? accessibility->focusedApplication() : nullptr;
    }

    AccessibleElementRef application(std::int64_t processID) override {
        Accessibility* accessibility = loaded();
        return accessibility ? accessibility->application(processID) : nullptr;
    }

private:
    Accessibility* loaded() {
        std::call_once(loaded_, [this] {
            accessibility_ = PluginLoader::load<Accessibility>(QStringLiteral("accessibility"), "zentrope_accessibility_module")
                                 .value_or(nullptr);
        });
        return accessibility_;
    }

    std::once_flag loaded_;
    Accessibility* accessibility_ = nullptr;
};

} // namespace

std::shared_ptr<Accessibility> Accessibility::shared() { return SharedService<Accessibility, ModuleAccessibility>::get(); }

void Accessibility::setShared(std::shared_ptr<Accessibility> accessibility) {
    SharedService<Accessibility, ModuleAccessibility>::set(std::move(accessibility));
}

} // namespace zentrope::platform
