#pragma once

#include "AgentBridgeMessage.h"
#include "Geometry.h"
#include "ImageRef.h"

#include <vector>

namespace zentrope {

// The compare tool's answer when two captures differ: the changed boxes and the later image
// with each change outlined.
namespace AgentComparison {

// `regions` are in pixels of `after` from its bottom left, as the capture comparison gives them.
AgentBridgeResponse response(const ImageRef& after, const std::vector<Rect>& regions);

} // namespace AgentComparison

} // namespace zentrope
