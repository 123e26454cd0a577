/*
 * Forwards both accessors to one SharedService, so a drag that is set replaces the default.
 */
#include "Drag.h"

#include "QtDrag.h"
#include "SharedService.h"

namespace zentrope::platform {

Drag& Drag::current() {
    return *SharedService<Drag, QtDrag>::get();
}

void Drag::setCurrent(std::shared_ptr<Drag> drag) {
    SharedService<Drag, QtDrag>::set(std::move(drag));
}

} // namespace zentrope::platform
