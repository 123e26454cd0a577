/*
 * Both accessors name the same SharedService instantiation, with X11Input as its second type.
 */
#include "Input.h"

#include "SharedService.h"
#include "X11Input.h"

namespace zentrope::platform {

std::shared_ptr<Input> Input::shared() { return SharedService<Input, X11Input>::get(); }

void Input::setShared(std::shared_ptr<Input> input) { SharedService<Input, X11Input>::set(std::move(input)); }

} // namespace zentrope::platform
