/*
 * Tracks two images, the one whose links are known and the one being read, and asks the reader for
 * links only when the session's current image matches neither. Each read captures the generation
 * in force when it starts. A new session, a cancel or a newer read raises the counter, so a late
 * callback finds a mismatch and leaves both the canvas and the state alone.
 */
#include "EditorLinkController.h"

#include "EditSession.h"
#include "EditorCanvasView.h"
#include "ZentropePreferencesStore.h"

namespace zentrope {

EditorLinkController::Reader& EditorLinkController::defaultReader() {
    static Reader reader;
    return reader;
}

EditorLinkController::EditorLinkController(EditorCanvasView* canvas) : canvas_(canvas) {
    language = [] { return ZentropePreferencesStore::standard().ocrLanguage(); };
}

EditorLinkController::~EditorLinkController() { cancelRead(); }

void EditorLinkController::cancelRead() {
    readCancellation_.cancel();
    readingImage_.reset();
}

void EditorLinkController::cancel() {
    ++generation_;
    cancelRead();
}

void EditorLinkController::clearCanvas() {
    if (canvas_) canvas_->setFoundLinks({});
}

void EditorLinkController::setSession(EditSession* session) {
    session_ = session;
    ++generation_;
    cancelRead();
    linkedImage_.reset();
    clearCanvas();
    readIfNeeded();
}

void EditorLinkController::sessionDidChange() {
    if (!session_) return;
    const ImageRef& image = session_->image();
    // Edits that keep the same image stop here, before the canvas is cleared, so links already
    // shown stay.
    if (image == linkedImage_ || image == readingImage_) return;
    clearCanvas();
    readIfNeeded();
}

void EditorLinkController::readIfNeeded() {
    if (!session_) return;
    const Reader read = reader ? reader : defaultReader();
    if (!read) return;
    const ImageRef image = session_->image();
    if (image == linkedImage_ || image == readingImage_) return;
    cancelRead();
    linkedImage_.reset();
    readingImage_ = image;
    // The previous flag was cancelled just above, so the new read needs its own.
    readCancellation_ = platform::CancellationFlag();
    const std::int64_t generation = ++generation_;
    QPointer<EditorLinkController> self(this);
    read(image, language(), readCancellation_, [self, generation, image](std::vector<FoundLink> links) {
        if (!self || generation != self->generation_) return;
        self->readingImage_.reset();
        self->linkedImage_ = image;
        if (self->canvas_) self->canvas_->setFoundLinks(std::move(links));
    });
}

} // namespace zentrope
