#pragma once

#include <QCursor>

namespace zentrope {

// The cursors of the selection overlays.
namespace SelectionCursor {

// A white "camera.viewfinder" symbol with a soft dark shadow on a 32 by 32 point image, hot
// spot in its centre; built on first use and kept. Main thread only.
const QCursor& camera();

} // namespace SelectionCursor

} // namespace zentrope
