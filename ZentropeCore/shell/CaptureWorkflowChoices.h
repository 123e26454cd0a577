#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace zentrope {

// The workflows a window offers in its run control, with the default one marked.
struct CaptureWorkflowChoices {
    struct Item {
        QUuid id;
        QString name;
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::vector<Item> items;
    std::optional<QUuid> markedID;

    friend bool operator==(const CaptureWorkflowChoices&, const CaptureWorkflowChoices&) = default;
};

} // namespace zentrope
