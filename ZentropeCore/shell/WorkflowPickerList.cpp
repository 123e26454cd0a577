/*
 * Builds a row per workflow, tracks which one is selected and turns key presses into moves, a
 * choice or a cancel. setChoices replaces the rows, selects one and lays them out; select is the
 * one place that changes the index and the highlights together. A click on a row and Return on the
 * selected row both end in onChoose.
 */
#include "WorkflowPickerList.h"

#include "NamedColor.h"
#include "WorkflowPickerRow.h"
#include "ZentropeLocalisation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace zentrope {

namespace WorkflowPickerKeys {

std::optional<WorkflowPickerKey> key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is not in this list, so Enter on the keypad still chooses.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return WorkflowPickerKey::choose;
    case Qt::Key_Escape: return WorkflowPickerKey::cancel;
    case Qt::Key_Down: return WorkflowPickerKey::next;
    case Qt::Key_Up: return WorkflowPickerKey::previous;
    default: break;
    }
    // Lowered so that j and k also work with Caps Lock on.
    const QString lower = text.toLower();
    if (lower == QLatin1String("j")) return WorkflowPickerKey::next;
    if (lower == QLatin1String("k")) return WorkflowPickerKey::previous;
    return std::nullopt;
}

// The selection stops at the ends and does not wrap: with 3 rows, next from 2 stays at 2 and
// previous from 0 stays at 0.
int step(int from, WorkflowPickerKey key, int count) {
    if (count <= 0) return 0;
    switch (key) {
    case WorkflowPickerKey::next: return std::min(from + 1, count - 1);
    case WorkflowPickerKey::previous: return std::max(from - 1, 0);
    default: return std::clamp(from, 0, count - 1);
    }
}

} // namespace WorkflowPickerKeys

WorkflowPickerList::WorkflowPickerList(QWidget* parent)
    : QWidget(parent), emptyLabel_(new QLabel(L("No workflows. Create one in Preferences."), this)) {
    setObjectName(QStringLiteral("workflowPickerList"));
    setFocusPolicy(Qt::StrongFocus);
    emptyLabel_->setWordWrap(true);
    QFont font = emptyLabel_->font();
    font.setPixelSize(12);
    emptyLabel_->setFont(font);
    QPalette palette = emptyLabel_->palette();
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    emptyLabel_->setPalette(palette);
    resize(preferredSize());
}

QSize WorkflowPickerList::preferredSize() const {
    // The 12 is the margin of 6 above and below the rows, so 3 rows need 28 * 3 + 12 = 96.
    return {width, rows_.empty() ? 52 : rowHeight * static_cast<int>(rows_.size()) + 12};
}

// isHidden reports the label's own flag, so the answer holds even while the popup is not on
// screen; isVisible would be false then.
bool WorkflowPickerList::showsEmptyText() const { return !emptyLabel_->isHidden(); }

void WorkflowPickerList::setChoices(const CaptureWorkflowChoices& choices) {
    for (WorkflowPickerRow* row : rows_) delete row;
    rows_.clear();
    QPointer<WorkflowPickerList> self(this);
    std::optional<int> marked;
    for (const CaptureWorkflowChoices::Item& item : choices.items) {
        const bool isDefault = choices.markedID && item.id == *choices.markedID;
        // The size before the push is this row's index. If several items match, the first is
        // selected.
        if (isDefault && !marked) marked = static_cast<int>(rows_.size());
        auto* row = new WorkflowPickerRow(item.id, item.name, isDefault, this);
        row->onChoose = [self](const QUuid& id) {
            if (self && self->onChoose) self->onChoose(id);
        };
        // A child added to a widget that is already visible stays hidden until it is shown
        // explicitly.
        row->show();
        rows_.push_back(row);
    }
    emptyLabel_->setHidden(!rows_.empty());
    select(rows_.empty() ? std::nullopt : std::optional<int>(marked.value_or(0)));
    resize(preferredSize());
    // Called directly because resize sends no event when the size stays the same, as when 3 rows
    // replace 3 others, and the new rows would get no geometry. The handler does not use its
    // argument, so null is fine.
    resizeEvent(nullptr);
}

void WorkflowPickerList::select(std::optional<int> index) {
    selectedIndex_ = index;
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setHighlighted(index && *index == static_cast<int>(i));
}

// Row 2 starts at 6 + 28 * 2 = 62. QWidget::width() is spelled out because the class's constant of
// the same name hides it.
void WorkflowPickerList::resizeEvent(QResizeEvent*) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setGeometry(6, 6 + rowHeight * static_cast<int>(i), std::max(0, QWidget::width() - 12), rowHeight);
    emptyLabel_->setGeometry(rect().adjusted(14, 10, -14, -10));
}

void WorkflowPickerList::keyPressEvent(QKeyEvent* event) {
    // Accepted before any test, so keys without a meaning here do not travel on to the parent.
    event->accept();
    const std::optional<WorkflowPickerKey> key = WorkflowPickerKeys::key(event->key(), event->text(), event->modifiers());
    if (!key) return;
    switch (*key) {
    case WorkflowPickerKey::choose:
        if (selectedIndex_ && onChoose) onChoose(rows_[*selectedIndex_]->id());
        return;
    case WorkflowPickerKey::cancel:
        if (onCancel) onCancel();
        return;
    default:
        if (selectedIndex_) select(WorkflowPickerKeys::step(*selectedIndex_, *key, static_cast<int>(rows_.size())));
    }
}

} // namespace zentrope
