#include "Accessibility.h"

#include "PluginLoader.h"
#include "SharedService.h"

namespace zentrope::platform {

namespace {

// AT-SPI, from the accessibility module, loaded by the first question rather than at start.
// Without the module nothing is trusted and no element is found; the loader has said why in the
// log.
class ModuleAccessibility final : public Accessibility {
public:
    bool isTrusted(bool prompt) override {
        Accessibility* accessibility = module_.orNull();
        return accessibility && accessibility->isTrusted(prompt);
    }

    AccessibleElementRef focusedApplication() override {
        Accessibility* accessibility = module_.orNull();
        return accessibility ? accessibility->focusedApplication() : nullptr;
    }

    AccessibleElementRef application(std::int64_t processID) override {
        Accessibility* accessibility = module_.orNull();
        return accessibility ? accessibility->application(processID) : nullptr;
    }

private:
    LazyModule<Accessibility> module_{QStringLiteral("accessibility"), "zentrope_accessibility_module"};
};

} // namespace

std::shared_ptr<Accessibility> Accessibility::shared() { return SharedService<Accessibility, ModuleAccessibility>::get(); }

void Accessibility::setShared(std::shared_ptr<Accessibility> accessibility) {
    SharedService<Accessibility, ModuleAccessibility>::set(std::move(accessibility));
}

} // namespace zentrope::platform
