#pragma once

// Finds the links of the session's current image and hands them to the canvas. Each image is
// read at most once, on the editor's text-read queue, and only the image on screen: a read for
// an image no longer shown, for an earlier session or for an editor that closed, is cancelled
// (and its result dropped by a generation counter). Main thread only.

#include "CancellationFlag.h"
#include "FoundLink.h"
#include "ImageRef.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

namespace zentrope {

class EditSession;
class EditorCanvasView;

class EditorLinkController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::vector<FoundLink>)>;
    using Reader = std::function<void(ImageRef, const QString&, const platform::CancellationFlag&, Completion)>;

    explicit EditorLinkController(EditorCanvasView* canvas);
    ~EditorLinkController() override;

    // Unset: the system's link reader, which the application sets through `defaultReader`.
    Reader reader;
    std::function<QString()> language;
    // The system reader; only the application sets it, so tests and other hosts read nothing
    // unless they give a reader of their own.
    static Reader& defaultReader();

    void setSession(EditSession* session);
    // Reads the current image when its links are not known or being read (after an edit, or
    // when the editor shows again after `cancel`).
    void sessionDidChange();
    // The editor closed: a read still running stops; links found already stay.
    void cancel();

private:
    void clearCanvas();
    void readIfNeeded();
    void cancelRead();

    QPointer<EditorCanvasView> canvas_;
    EditSession* session_ = nullptr;
    ImageRef linkedImage_;
    ImageRef readingImage_;
    std::int64_t generation_ = 0;
    platform::CancellationFlag readCancellation_;
};

} // namespace zentrope
