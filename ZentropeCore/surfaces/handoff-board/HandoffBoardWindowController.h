#pragma once

#include "HandoffBoard.h"
#include "HandoffBoardControlling.h"
#include "HandoffBoardShortcut.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <expected>
#include <memory>
#include <optional>

namespace zentrope {

class HandoffBoardPanel;
class HandoffBoardView;

// Owns one board and its panel. The board leaves by Copy PNG (clipboard, then the panel
// closes), Save PNG (a file; the panel stays), Drag PNG (a file dropped elsewhere, then the
// panel closes) or Export Guide, or is discarded. Main thread only.
class HandoffBoardWindowController final : public HandoffBoardControlling {
public:
    HandoffBoardWindowController();
    ~HandoffBoardWindowController() override;

    bool add(const ActiveCapture& capture) override;
    int cardCount() const override { return int(board_->cards().size()); }
    void refreshBoardView() override;
    void showBoard() override;
    void setCollecting(bool collecting) override;
    bool isCollecting() const override { return isCollecting_; }
    QWidget* window() const override;

    const HandoffBoard& board() const { return *board_; }
    HandoffBoardView& boardView() const { return *view_; }
    HandoffBoardPanel& panel() const { return *panel_; }

    void copy();
    void save();
    void exportGuide();
    void discard();
    // The answer to the panel's Ctrl-key commands: true when handled.
    bool handle(HandoffBoardShortcut shortcut);

    // The flattened board as PNG; none (after an alert) when it cannot be made.
    std::optional<QByteArray> renderedPNG();
    // Writes the board's PNG for a confirmed save name, its extension made "png". Returns the
    // written path, or the failure's text (empty when encoding failed).
    std::expected<QString, QString> writePNG(const QImage& image, const QString& confirmedPath);

private:
    struct PanelDeleter {
        void operator()(HandoffBoardPanel* panel) const;
    };

    void wire();
    void delivered();
    void alert(const QString& message, const QString& informativeText = {}) const;

    std::shared_ptr<HandoffBoard> board_ = std::make_shared<HandoffBoard>();
    std::unique_ptr<HandoffBoardPanel, PanelDeleter> panel_;
    HandoffBoardView* view_;
    bool isCollecting_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zentrope
