#pragma once

#include "HandoffBoard.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zentrope {

class EditorDragButton;
class HandoffBoardCardsView;

// The panel's content: title, status line, collect button, the card list and the row of
// Copy PNG, Save PNG, Drag PNG, Export Guide and Discard.
class HandoffBoardView : public QWidget {
public:
    explicit HandoffBoardView(QWidget* parent = nullptr);

    // Rebuilds the rows and sets the status, titles and enabled states from the board.
    void update(const HandoffBoard& board, bool isCollecting);

    std::function<void(int, const QString&)> onCaptionChanged;
    std::function<void(bool)> onCollectingChanged;
    std::function<void()> onCopy;
    std::function<void()> onSave;
    std::function<void()> onExportGuide;
    std::function<void()> onDiscard;
    // Handed to the drag button.
    void setPngDataProvider(std::function<std::optional<QByteArray>()> provider);
    void setOnDragCompleted(std::function<void()> completed);

    bool isCollecting() const { return isCollecting_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QPushButton* collectButton() const { return collectButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    EditorDragButton* dragButton() const { return dragButton_; }
    QPushButton* guideButton() const { return guideButton_; }
    QPushButton* discardButton() const { return discardButton_; }
    HandoffBoardCardsView* cardsView() const { return cardsView_; }

    // The status line for n cards.
    static QString statusText(int count, bool isCollecting);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* makeButton(const QString& title, const QString& symbol, const QString& toolTip);
    void setSymbol(QPushButton* button, const QString& symbol);
    void applyColors();

    QLabel* titleLabel_;
    QLabel* statusLabel_;
    QPushButton* collectButton_;
    QScrollArea* scrollArea_;
    HandoffBoardCardsView* cardsView_;
    QPushButton* copyButton_;
    QPushButton* saveButton_;
    EditorDragButton* dragButton_;
    QPushButton* guideButton_;
    QPushButton* discardButton_;
    bool isCollecting_ = true;
};

} // namespace zentrope
