#pragma once

#include "RegularExpression.h"

#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace zentrope {

// A user's own redaction rule: a piece of text, or a regular expression, to hide wherever a
// capture is scanned. Both kinds ignore case.
struct PrivateHandoffRule {
    // Counted in user-perceived characters.
    static constexpr int maximumPatternLength = 500;
    // Steps of the match engine (about milliseconds) one search of the rule over a line may take.
    static constexpr int matchTimeLimit = 200;
    // Milliseconds that the searches of every custom rule over every line of one scan may take
    // together, so that many slow rules cannot hold a capture for long.
    static constexpr int scanTimeBudget = 2000;
    // Milliseconds a new rule may take over lines built to make it backtrack before it is refused.
    static constexpr int trialTimeBudget = 500;
    // The rules a scan uses; the Redaction pane adds no more.
    static constexpr int maximumRuleCount = 100;

    QUuid id;
    QString name;
    QString pattern;
    bool isRegularExpression = false;

    PrivateHandoffRule(QUuid id, QString name, QString pattern, bool isRegularExpression = false)
        : id(id), name(std::move(name)), pattern(std::move(pattern)), isRegularExpression(isRegularExpression) {}
    // A new rule with a new random id.
    PrivateHandoffRule(QString name, QString pattern, bool isRegularExpression = false)
        : PrivateHandoffRule(QUuid::createUuid(), std::move(name), std::move(pattern), isRegularExpression) {}

    // The pattern, trimmed, with 1 to 500 characters, taken literally when it is plain text,
    // compiled case-insensitively; none when any step fails.
    std::optional<platform::RegularExpression> expression() const;
    bool isValid() const { return expression().has_value(); }
    // The trimmed name, or the trimmed pattern when the name is empty.
    QString displayName() const;

    // {"id": upper-case UUID text, "name", "pattern", "isRegularExpression"}. Decoding needs all
    // four with their JSON kinds and a UUID in its 36-character form; other keys are ignored.
    nlohmann::json toJSON() const;
    static std::optional<PrivateHandoffRule> fromJSON(const nlohmann::json& object);

    friend bool operator==(const PrivateHandoffRule&, const PrivateHandoffRule&) = default;
};

} // namespace zentrope
