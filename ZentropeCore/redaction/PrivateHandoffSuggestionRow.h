#pragma once

#include "PrivateHandoffSuggestion.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace zentrope {

// One finding in the review list: its title (the custom rule's name, or the kind), its masked
// value in a monospaced font, and Accept and Reject, each on while it is the decision.
class PrivateHandoffSuggestionRow final : public QWidget {
public:
    explicit PrivateHandoffSuggestionRow(const QRect& frame, QWidget* parent = nullptr);

    using QWidget::update;

    void update(const PrivateHandoffSuggestion& suggestion, std::optional<PrivateHandoffDecision> decision);

    std::function<void(const PrivateHandoffSuggestion&)> onAccept;
    std::function<void(const PrivateHandoffSuggestion&)> onReject;

    const std::optional<PrivateHandoffSuggestion>& suggestion() const { return suggestion_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* valueLabel() const { return valueLabel_; }
    QPushButton* acceptButton() const { return acceptButton_; }
    QPushButton* rejectButton() const { return rejectButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();
    QPushButton* makeButton(const QString& title, void (PrivateHandoffSuggestionRow::*action)());
    void acceptClicked();
    void rejectClicked();

    QLabel* titleLabel_;
    QLabel* valueLabel_;
    QPushButton* acceptButton_;
    QPushButton* rejectButton_;
    std::optional<PrivateHandoffSuggestion> suggestion_;
};

} // namespace zentrope
