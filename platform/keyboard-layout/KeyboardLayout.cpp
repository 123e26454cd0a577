/*
 * Keeps the process-wide keyboard layout in a shared service, which defaults to the xkbcommon one
 * and can be replaced.
 */
#include "KeyboardLayout.h"

#include "SharedService.h"
#include "XkbKeyboardLayout.h"

namespace zentrope::platform {

KeyboardLayout& KeyboardLayout::current() {
    return *SharedService<KeyboardLayout, XkbKeyboardLayout>::get();
}

void KeyboardLayout::setCurrent(std::shared_ptr<KeyboardLayout> layout) {
    SharedService<KeyboardLayout, XkbKeyboardLayout>::set(std::move(layout));
}

} // namespace zentrope::platform
