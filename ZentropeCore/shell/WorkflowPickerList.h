#pragma once

#include "CaptureWorkflowChoices.h"

#include <QSize>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace zentrope {

class WorkflowPickerRow;

// The keys of the picker's list.
enum class WorkflowPickerKey { next, previous, choose, cancel };

namespace WorkflowPickerKeys {
// The key of a press (its Qt key and its text), or none; any modifier but Caps Lock gives none.
std::optional<WorkflowPickerKey> key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);
// The selection after the key among count rows.
int step(int from, WorkflowPickerKey key, int count);
} // namespace WorkflowPickerKeys

// The picker's content: a row per workflow (the default one selected first), moved through
// with the arrows or j and k, chosen with Return, left with Esc. It swallows every key.
class WorkflowPickerList : public QWidget {
public:
    static constexpr int width = 260;
    static constexpr int rowHeight = 28;

    explicit WorkflowPickerList(QWidget* parent = nullptr);

    void setChoices(const CaptureWorkflowChoices& choices);
    const std::vector<WorkflowPickerRow*>& rows() const { return rows_; }
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    QSize preferredSize() const;
    bool showsEmptyText() const;

    std::function<void(const QUuid&)> onChoose;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(std::optional<int> index);

    std::vector<WorkflowPickerRow*> rows_;
    std::optional<int> selectedIndex_;
    QLabel* emptyLabel_;
};

} // namespace zentrope
