#pragma once

// Ties the find bar, the recognised text of the session's current image and the canvas:
// reads each image once on the text-read queue (results of older readings are dropped by a
// generation counter and the image's identity), turns the query into match rectangles for the
// canvas, applies one bulk action to every match in one undo step, and serves the canvas's
// highlight and erase snapping and miss notices. Main thread only.

#include "EditorFindAction.h"
#include "EditorFindBar.h"
#include "EditorTextIndex.h"
#include "Geometry.h"
#include "ImageRef.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

class EditSession;
class EditorCanvasView;

class EditorFindController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<EditorTextIndex>)>;

    explicit EditorFindController(EditorCanvasView* canvas);
    ~EditorFindController() override;

    EditorFindBar* findBar() const { return findBar_; }
    std::function<void()> onAnnotationsAdded;
    std::function<void()> onVisibilityChanged;
    std::function<void(ImageRef, const QString&, Completion)> indexer;
    std::function<QString()> language;
    std::function<void(const QString&)> showNotice;
    // Usage counting of the application; unset counts nothing.
    std::function<void(const QString&)> countUsage;

    void setSession(EditSession* session);
    void sessionDidChange();
    void prepareIndex();
    void show();
    void hide();
    void toggle();
    void refreshMatches();
    void apply(EditorFindAction action);

    const std::optional<EditorTextIndex>& index() const { return index_; }
    const std::vector<Rect>& matches() const { return matches_; }
    bool isVisible() const { return !findBar_->isHidden(); }
    bool isReading() const { return readingImage_ != nullptr; }

private:
    void updateStatus();
    bool hasCurrentIndex() const;
    void missed(const QString& unreadable, const QString& noText);
    void count(const QString& feature);

    // The window puts the bar in its layout; the controller deletes it when it is still around.
    QPointer<EditorFindBar> findBar_;
    QPointer<EditorCanvasView> canvas_;
    EditSession* session_ = nullptr;
    ImageRef indexedImage_;
    ImageRef readingImage_;
    std::int64_t generation_ = 0;
    std::optional<EditorTextIndex> index_;
    std::vector<Rect> matches_;
};

} // namespace zentrope
