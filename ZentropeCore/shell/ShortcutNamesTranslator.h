#pragma once

#include <QTranslator>

#include <optional>

namespace zentrope {

// Gives Qt's own key names (the shortcuts menus show beside their items) the names the rest of
// Zentrope uses, so that a German menu says "Strg+Alt+1" as the Hotkeys pane does, and the
// Meta key is Super. Installed once on the application.
class ShortcutNamesTranslator final : public QTranslator {
public:
    // In the interface language unless one is given.
    explicit ShortcutNamesTranslator(std::optional<QString> language = std::nullopt, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    std::optional<QString> language_;
};

} // namespace zentrope
