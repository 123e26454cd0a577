#pragma once

#include "FoundLink.h"

#include <QUrl>

#include <functional>
#include <vector>

namespace zentrope {

// Opening and copying found links. Main thread.
namespace FoundLinkActions {

// What opens a link; by default the desktop's workspace. Replacing it redirects every
// later opening.
std::function<void(const QUrl&)>& opener();

// Opens the address through the opener when its scheme is https, http or mailto; any other
// address (a file, a script) is never opened.
void open(const FoundLink& link);
void open(const QUrl& url);
// Whether a URL's scheme may be opened: https, http or mailto.
bool isOpenable(const QUrl& url);

// Puts the addresses on the clipboard, one per line, and confirms with a toast.
void copy(const std::vector<FoundLink>& links);

} // namespace FoundLinkActions

} // namespace zentrope
