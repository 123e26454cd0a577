#pragma once

#include <QString>

namespace zentrope {

// Opt-in usage counting and its first-run disclosure.
class UsageAnalytics {
public:
    virtual ~UsageAnalytics() = default;
    virtual bool isConfigured() const = 0;
    // Runs the disclosure modally when configured and no answer is stored; stores the answer.
    virtual void showDisclosureIfNeeded() = 0;
    virtual void start() = 0;
    // Adds one to this month's count of the feature when the person agreed; any thread.
    virtual void count(const QString& feature) = 0;
};

} // namespace zentrope
