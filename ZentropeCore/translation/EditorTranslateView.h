#pragma once

// The translate popover's panel: the target language menu, Translate (the default button:
// Return presses it) and Copy Translation. It only reports the user's choices; the editor
// window owns the popover and wires the callbacks.

#include "TranslationTargets.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace zentrope {

class EditorTranslateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 280;
    static constexpr int preferredHeight = 148;

    explicit EditorTranslateView(QWidget* parent = nullptr);

    std::function<void(const QString&)> onTranslate;
    std::function<void()> onCopy;
    std::function<void(const QString&)> onTargetChanged;

    QLabel* titleLabel = nullptr;
    QComboBox* languagePopup = nullptr;
    QPushButton* translateButton = nullptr;
    QPushButton* copyButton = nullptr;

    // Refills the menu and selects the given identifier when offered (else the first item);
    // Translate is enabled exactly when there are options.
    void setOptions(const std::vector<TranslationTargets::Option>& options, const std::optional<QString>& selected);
    void setCanCopy(bool canCopy);

    QSize sizeHint() const override { return {preferredWidth, preferredHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutSubviews();
    std::optional<QString> selectedIdentifier() const;
    void targetChanged();
    void translateClicked();
};

} // namespace zentrope
