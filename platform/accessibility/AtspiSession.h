#pragma once

// The one connection of this process to the accessibility bus, shared by every AT-SPI element.
// libatspi is not thread-safe, so every call into it happens under lock(). Only the AT-SPI
// implementation includes this header.

#include <mutex>

typedef struct _AtspiAccessible AtspiAccessible;

namespace zentrope::platform::atspi {

// Another application has this long to answer a call before it counts as absent.
inline constexpr int callTimeoutMilliseconds = 500;

std::unique_lock<std::recursive_mutex> lock();
// The lock for a call on the accessible's application, with its connection served here.
std::unique_lock<std::recursive_mutex> lockFor(AtspiAccessible* accessible);

// Connects to the accessibility bus on first use; called without the lock held, since the
// connection moves to the context of the calls on the main thread. False while there is none.
bool connect();

} // namespace zentrope::platform::atspi
