/*
 * Keeps the current login item in SharedService; getter and setter must name the same two types to
 * reach the same instantiation.
 */
#include "LoginItem.h"

#include "SharedService.h"
#include "XdgAutostartLoginItem.h"

namespace zentrope::platform {

LoginItem& LoginItem::current() {
    return *SharedService<LoginItem, XdgAutostartLoginItem>::get();
}

void LoginItem::setCurrent(std::shared_ptr<LoginItem> item) {
    SharedService<LoginItem, XdgAutostartLoginItem>::set(std::move(item));
}

} // namespace zentrope::platform
