#pragma once

#include "AgentSession.h"
#include "RunningApp.h"
#include "SearchPickerItem.h"

#include <functional>
#include <optional>
#include <variant>

namespace zentrope {

// One destination of a Send to step: a running application or an agent session.
class SendToTarget {
public:
    // Stored as its integer; also the picker's category numbers.
    enum class Kind { agent = 0, app = 1 };
    static std::optional<Kind> kindFromRawValue(std::int64_t value);

    SendToTarget(RunningApp app) : value_(std::move(app)) {}
    SendToTarget(AgentSession session) : value_(std::move(session)) {}

    Kind kind() const { return std::holds_alternative<AgentSession>(value_) ? Kind::agent : Kind::app; }
    const AgentSession* agent() const { return std::get_if<AgentSession>(&value_); }
    const RunningApp* app() const { return std::get_if<RunningApp>(&value_); }

    QString title() const;
    // The text under which a choice of this target is remembered.
    QString memoryKey() const;
    // Its row in the picker. Without an icon function the workspace gives the icons.
    SearchPickerItem pickerItem(bool pinned, const std::function<QIcon(const QUrl&)>& iconForBundle = {}) const;

    friend bool operator==(const SendToTarget&, const SendToTarget&) = default;

private:
    std::variant<RunningApp, AgentSession> value_;
};

} // namespace zentrope
