#pragma once

#include "CaptureWorkflowChoices.h"
#include "FoundLink.h"
#include "ImageRef.h"

#include <QByteArray>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace zentrope {

class PreviewActionHint;
class PreviewFooterView;
class PreviewHeaderView;
class PreviewImageView;
class PreviewLinkChip;

// The Tiny Preview's whole content: header, image, footer, link chip and action hint on the
// window's rounded background. It decides nothing; every action goes to its owner's callback.
class PreviewFrameView : public QWidget {
public:
    static constexpr double minimumWidth = 340;
    static constexpr double headerHeight = 34;
    static constexpr double footerHeight = 48;
    static constexpr double sideInset = 10;
    static constexpr double cornerRadius = 16;

    // The window's content size for an image of that size in points (none: no image).
    static QSize preferredContentSize(std::optional<QSizeF> imageSize);

    explicit PreviewFrameView(QWidget* parent = nullptr);

    // Shows a new capture: clears the hover, hint and links, and sets the image, PNG and size text.
    void updateContent(ImageRef image, std::optional<QByteArray> pngData, QSizeF pixelSize);
    QSize preferredContentSize() const;
    // Marks the shown capture as one that Auto Redact could not scan.
    void setUnscanned(bool unscanned);
    void showLinks(const std::vector<FoundLink>& links);
    void runDefaultWorkflow();
    void showWorkflowPicker();
    bool isWorkflowPickerShown() const;
    // The footer button of a key press, clicked; false while the picker shows or for other keys.
    bool performKeyEquivalent(const QKeyEvent& event);

    const std::optional<QByteArray>& pngData() const { return pngData_; }
    PreviewHeaderView* headerView() const { return header_; }
    PreviewImageView* imageView() const { return image_; }
    PreviewFooterView* footerView() const { return footer_; }
    PreviewLinkChip* linkChip() const { return linkChip_; }
    PreviewActionHint* actionHint() const { return actionHint_; }

    std::function<void()> onClose;
    std::function<void()> onCopy;
    std::function<void()> onCopyPDF;
    std::function<void()> onSave;
    std::function<void()> onEdit;
    std::function<void()> onPin;
    std::function<void()> onDragCompleted;
    // Asked when a drag out is about to start; false starts none.
    std::function<bool()> mayDrag;
    void setOnRunWorkflow(std::function<void(const QUuid&)> callback);
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void showHint(const std::optional<QString>& text);

    PreviewHeaderView* header_;
    PreviewImageView* image_;
    PreviewFooterView* footer_;
    PreviewLinkChip* linkChip_;
    PreviewActionHint* actionHint_;
    std::optional<QByteArray> pngData_;
    std::function<CaptureWorkflowChoices()> workflowChoices_;
};

} // namespace zentrope
