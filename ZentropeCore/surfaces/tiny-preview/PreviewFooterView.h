#pragma once

#include "RunWorkflowControl.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

class ChromeButton;

// The preview's bottom strip: Copy, Copy as PDF, Save, the run control, Edit and Pin to Screen.
// It names the hovered (or focused) button's action and keys through onActionHint, and a
// press on its background moves the window.
class PreviewFooterView : public QWidget {
public:
    explicit PreviewFooterView(QWidget* parent = nullptr);

    // The key text of a shortcut: "Shift+" when shifted, then "Ctrl+" and the key in capitals.
    static QString keyText(QChar key, bool shift);

    ChromeButton* copyButton() const { return copyButton_; }
    ChromeButton* pdfButton() const { return pdfButton_; }
    ChromeButton* saveButton() const { return saveButton_; }
    ChromeButton* editButton() const { return editButton_; }
    ChromeButton* pinButton() const { return pinButton_; }
    RunWorkflowControl& workflowControl() { return workflowControl_; }
    ChromeButton* hoveredButton() const { return hoveredButton_; }
    void clearHoveredButton() { hoveredButton_ = nullptr; }
    const std::vector<ChromeButton*>& actionButtons() const { return actionButtons_; }
    // The button whose key the press is, if any (Ctrl+C, Shift+Ctrl+C, Ctrl+S, Ctrl+E, Ctrl+P).
    ChromeButton* buttonForKey(int key, Qt::KeyboardModifiers modifiers) const;

    std::function<void()> onCopy;
    std::function<void()> onSave;
    std::function<void()> onEdit;
    std::function<void()> onPin;
    std::function<void()> onCopyPDF;
    std::function<void(std::optional<QString>)> onActionHint;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the left button went down, until a drag starts the move or the button comes up.
    std::optional<QPointF> pressedAt_;
    ChromeButton* configure(const QString& symbol, const QString& label, QChar key, bool shift,
                            std::function<void()> PreviewFooterView::*callback);
    void reportHover(ChromeButton* button, bool hovering);

    RunWorkflowControl workflowControl_;
    ChromeButton* copyButton_;
    ChromeButton* pdfButton_;
    ChromeButton* saveButton_;
    ChromeButton* editButton_;
    ChromeButton* pinButton_;
    QPointer<ChromeButton> hoveredButton_;
    std::vector<ChromeButton*> actionButtons_;
    struct Key {
        ChromeButton* button;
        Qt::Key key;
        bool shift;
    };
    std::vector<Key> keys_;
};

} // namespace zentrope
