/*
 * Runs the find feature as a loop: a reading of the session's image fills the index, the index and
 * the query give the matches, and these go to the canvas and the bar. Readings finish later
 * through a callback, which calls refreshMatches itself so results appear without another
 * keystroke. A set indexedImage_ with an empty index_ means that the image was read and failed,
 * which is not tried again. A session must be set before show or prepareIndex does anything.
 */
#include "EditorFindController.h"

#include "EditSession.h"
#include "EditorCanvasView.h"
#include "EditorTextIndexer.h"
#include "PreviewToast.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QLineEdit>

namespace zentrope {

EditorFindController::EditorFindController(EditorCanvasView* canvas)
    : findBar_(new EditorFindBar), canvas_(canvas) {
    indexer = [](ImageRef image, const QString& language, Completion completion) {
        EditorTextIndexer::index(std::move(image), language, std::move(completion));
    };
    language = [] { return ZentropePreferencesStore::standard().ocrLanguage(); };
    showNotice = [](const QString& text) { PreviewToast::show(text, 1.1); };

    findBar_->hide();
    // The bar and the canvas can outlive the controller, so their callbacks hold a guarded pointer
    // and do nothing once it is gone.
    QPointer<EditorFindController> self(this);
    findBar_->onQueryChanged = [self](const QString&) {
        if (self) self->refreshMatches();
    };
    findBar_->onApply = [self](EditorFindAction action) {
        if (self) self->apply(action);
    };
    findBar_->onClose = [self] {
        if (self) self->hide();
    };
    if (!canvas) return;
    canvas->highlightSnapper = [self](const Rect& rect) -> std::optional<Rect> {
        if (!self || !self->hasCurrentIndex()) return std::nullopt;
        return self->index_->snappedBounds(rect);
    };
    canvas->onHighlightMissed = [self] {
        if (self)
            self->missed(L("Zentrope could not read text in this capture. Drag to highlight an area."),
                         L("No text there. Drag to highlight an area."));
    };
    canvas->onEraseMissed = [self] {
        if (self)
            self->missed(L("Zentrope could not read text in this capture. Drag to erase an area."),
                         L("No text there. Drag to erase an area."));
    };
}

// The pointer is null when a parent widget has already deleted the bar, and deleting null does
// nothing.
EditorFindController::~EditorFindController() { delete findBar_.data(); }

// The index may belong to an earlier image of the same session, so the image it was read from is
// compared with the present one.
bool EditorFindController::hasCurrentIndex() const {
    return session_ && index_ && indexedImage_ && indexedImage_ == session_->image();
}

void EditorFindController::setSession(EditSession* session) {
    session_ = session;
    // Makes the completion of a reading still under way return early, so the old session's text
    // cannot land in the new one.
    ++generation_;
    index_.reset();
    indexedImage_.reset();
    readingImage_.reset();
    findBar_->clear();
    hide();
}

// With the same image only the matches are worked out again. A new image drops the index, but is
// read at once only if the bar is open or the tool snaps to text; otherwise the reading waits
// until it is needed.
void EditorFindController::sessionDidChange() {
    if (!session_) return;
    const ImageRef& image = session_->image();
    if (image == indexedImage_ || image == readingImage_) return refreshMatches();
    index_.reset();
    indexedImage_.reset();
    const bool snapping = canvas_ && (canvas_->tool() == EditorTool::highlight || canvas_->tool() == EditorTool::erase);
    if (isVisible() || snapping) prepareIndex();
    refreshMatches();
}

void EditorFindController::prepareIndex() {
    if (!session_) return;
    const ImageRef image = session_->image();
    if (image == indexedImage_ || image == readingImage_) return;
    index_.reset();
    indexedImage_.reset();
    // Set before the indexer is called, as an indexer may complete at once and its completion
    // clears this again.
    readingImage_ = image;
    const std::int64_t generation = ++generation_;
    updateStatus();
    QPointer<EditorFindController> self(this);
    indexer(image, language(), [self, generation, image](std::optional<EditorTextIndex> result) {
        if (!self || generation != self->generation_) return;
        self->readingImage_.reset();
        // Recorded for a failed reading too, which is what stops prepareIndex from starting
        // another for the same image.
        self->indexedImage_ = image;
        self->index_ = std::move(result);
        self->refreshMatches();
    });
}

void EditorFindController::refreshMatches() {
    if (isVisible() && hasCurrentIndex()) matches_ = index_->matches(findBar_->query());
    else matches_.clear();
    if (canvas_) canvas_->setFindMatches(matches_);
    updateStatus();
}

void EditorFindController::updateStatus() {
    using Status = EditorFindBar::Status;
    // The order matters: a reading under way hides any older result, a failed one comes before the
    // query, and a blank query such as "   " is idle rather than zero matches.
    if (readingImage_) findBar_->setStatus(Status::reading());
    else if (indexedImage_ && !index_) findBar_->setStatus(Status::unavailable());
    else if (index_ && !findBar_->query().trimmed().isEmpty())
        findBar_->setStatus(Status::matches(std::int64_t(matches_.size())));
    else findBar_->setStatus(Status::idle());
}

void EditorFindController::apply(EditorFindAction action) {
    if (!session_ || matches_.empty()) return;
    const EditorColor colour = canvas_ ? canvas_->annotationColor() : EditorColor::accent();
    std::vector<EditorAnnotation> annotations;
    for (const Rect& match : matches_) {
        switch (action) {
        case EditorFindAction::highlight: annotations.push_back(EditorAnnotation::Highlight{match, colour}); break;
        case EditorFindAction::spotlight: annotations.push_back(EditorAnnotation::Spotlight{match}); break;
        case EditorFindAction::redact: annotations.push_back(EditorAnnotation::Redact{match}); break;
        case EditorFindAction::erase: annotations.push_back(EditorAnnotation::Erase{match}); break;
        }
    }
    // When the session refuses the annotations the bar stays open and nothing is counted or
    // announced.
    if (!session_->add(annotations)) return;
    count(QStringLiteral("find_highlight"));
    if (action == EditorFindAction::erase) count(QStringLiteral("smart_erase"));
    // Clears matches_, which is why the notice takes its count from the annotations.
    hide();
    if (onAnnotationsAdded) onAnnotationsAdded();
    showNotice(EditorFindActions::notice(action, std::int64_t(annotations.size())));
}

void EditorFindController::show() {
    if (!session_) return;
    if (findBar_->isHidden()) {
        findBar_->show();
        if (onVisibilityChanged) onVisibilityChanged();
    }
    findBar_->focus();
    prepareIndex();
    // Needed even after prepareIndex, which returns early for an image already read and so would
    // leave the matches empty.
    refreshMatches();
}

// Keeps the index, so opening the bar again needs no new reading and snapping goes on working.
void EditorFindController::hide() {
    if (findBar_->isHidden()) return;
    findBar_->hide();
    matches_.clear();
    if (canvas_) canvas_->setFindMatches({});
    if (onVisibilityChanged) onVisibilityChanged();
}

void EditorFindController::toggle() {
    if (isVisible()) hide();
    else show();
}

// Starting the reading first makes the three cases distinct: still reading, read but no text at
// that place, or unreadable.
void EditorFindController::missed(const QString& unreadable, const QString& noText) {
    prepareIndex();
    if (readingImage_) showNotice(L("Reading text. Try again in a moment."));
    else if (index_) showNotice(noText);
    else showNotice(unreadable);
}

void EditorFindController::count(const QString& feature) {
    if (countUsage) countUsage(feature);
}

} // namespace zentrope
