#pragma once

// The floating strip over the canvas: a search field, the match status, the four bulk actions
// and a close button. It decides nothing about text: it reports the query, the chosen action
// and the wish to close, and shows the status its owner sets.

#include "EditorFindAction.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;

namespace zentrope {

class ChromeButton;

class EditorFindBar : public QFrame {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { idle, reading, unavailable, matches };
        Kind kind = Kind::idle;
        std::int64_t count = 0;
        static Status idle() { return {}; }
        static Status reading() { return {Kind::reading, 0}; }
        static Status unavailable() { return {Kind::unavailable, 0}; }
        static Status matches(std::int64_t count) { return {Kind::matches, count}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    explicit EditorFindBar(QWidget* parent = nullptr);

    std::function<void(const QString&)> onQueryChanged;
    std::function<void(EditorFindAction)> onApply;
    std::function<void()> onClose;

    QLineEdit* searchField() const { return searchField_; }
    QLabel* statusLabel() const { return statusLabel_; }
    const std::vector<std::pair<EditorFindAction, ChromeButton*>>& actionButtons() const { return actionButtons_; }
    const Status& status() const { return status_; }
    QString query() const;

    void setStatus(const Status& status);
    void focus();
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateAppearance();

    QLineEdit* searchField_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    std::vector<std::pair<EditorFindAction, ChromeButton*>> actionButtons_;
    ChromeButton* closeButton_ = nullptr;
    QFrame* divider_ = nullptr;
    Status status_;
};

} // namespace zentrope
