#pragma once

#include <QLineEdit>

#include <functional>

namespace zentrope {

// The borderless, transparent field laid over a text bubble while a text is typed in place.
// Return is its action (returnPressed); Esc calls onCancel and nothing else.
class EditorInlineTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorInlineTextField(const QString& text, QWidget* parent = nullptr);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zentrope
