#pragma once

#include "Dialogs.h"

#include <deque>
#include <vector>

namespace zentrope::platform {

// Dialogs for tests: records every alert and panel and answers from queues the test fills.
// With an empty queue an alert answers its first button and a panel is cancelled.
class FakeDialogs final : public Dialogs {
public:
    std::vector<Alert> alerts;
    std::vector<OpenPanel> panels;
    std::deque<int> alertAnswers;
    std::deque<std::optional<QStringList>> panelAnswers;

    int runAlert(const Alert& alert) override {
        alerts.push_back(alert);
        if (alertAnswers.empty()) return 0;
        int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    }
    std::optional<QStringList> runOpenPanel(const OpenPanel& panel) override {
        panels.push_back(panel);
        if (panelAnswers.empty()) return std::nullopt;
        auto answer = panelAnswers.front();
        panelAnswers.pop_front();
        return answer;
    }
};

} // namespace zentrope::platform
