/*
 * Anchors the updater interface's virtual destructor in a single translation unit.
 */
#include "Updater.h"

namespace zentrope::platform {

Updater::~Updater() = default;

} // namespace zentrope::platform
