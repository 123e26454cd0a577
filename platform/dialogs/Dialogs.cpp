/*
 * Both functions must name the same SharedService instantiation, or current() would not return
 * what setCurrent() stored.
 */
#include "Dialogs.h"

#include "QtDialogs.h"
#include "SharedService.h"

namespace zentrope::platform {

Dialogs& Dialogs::current() {
    return *SharedService<Dialogs, QtDialogs>::get();
}

void Dialogs::setCurrent(std::shared_ptr<Dialogs> dialogs) {
    SharedService<Dialogs, QtDialogs>::set(std::move(dialogs));
}

} // namespace zentrope::platform
