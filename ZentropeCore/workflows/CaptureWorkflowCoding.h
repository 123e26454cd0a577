#pragma once

#include "CaptureWorkflow.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zentrope::CaptureWorkflowCoding {

// The current stored form: every key of a step in field order, "folderPath" and "appPath" only
// when present.
nlohmann::ordered_json encode(const CaptureWorkflowAction& action);
nlohmann::ordered_json encode(const CaptureWorkflow& workflow);

// Lenient reading: malformed fields take their defaults; none when "kind" is missing, not
// text or unknown.
std::optional<CaptureWorkflowAction> decodeAction(const nlohmann::json& json);
// Unreadable steps are dropped, retired forms migrated, a list that breaks the order rule
// becomes Copy and Save; only the first `CaptureWorkflow::maximumSteps` stored steps are read.
// None only when the value is not an object.
std::optional<CaptureWorkflow> decodeWorkflow(const nlohmann::json& json);

} // namespace zentrope::CaptureWorkflowCoding
