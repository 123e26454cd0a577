#include "Accessibility.h"

#include "AtspiAccessibility.h"
#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<Accessibility> Accessibility::shared() { return SharedService<Accessibility, AtspiAccessibility>::get(); }

void Accessibility::setShared(std::shared_ptr<Accessibility> accessibility) {
    SharedService<Accessibility, AtspiAccessibility>::set(std::move(accessibility));
}

} // namespace zentrope::platform
