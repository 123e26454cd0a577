// The translate popover of the editor window: Translate Capture into a chosen language, and
// copying the translation.

#include "EditorWindowController.h"

#include "EditorCanvasView.h"
#include "EditorContentView.h"
#include "EditorToolbarView.h"
#include "EditorTranslateController.h"
#include "EditorTranslateView.h"
#include "EditorWindow.h"
#include "TranslationLanguages.h"
#include "TranslationSessionHost.h"
#include "TranslationTargets.h"
#include "ZentropePreferencesStore.h"

#include <QComboBox>

namespace zentrope {

// Builds the popover with its view and controller and wires the view's three callbacks. They hold
// this controller through a QPointer, so a call that comes after its destruction does nothing. The
// `store` helper dereferences that pointer without a test of its own, so whoever calls it has to
// check `self` first.
void EditorWindowController::configureTranslate() {
    translatePopover_ = std::make_unique<QWidget>(window_.get(), Qt::Popup);
    translateView_ = new EditorTranslateView(translatePopover_.get());
    translatePopover_->resize(EditorTranslateView::preferredWidth, EditorTranslateView::preferredHeight);
    std::shared_ptr<TextTranslating> translator = environment_.translator;
    if (!translator) translator = std::make_shared<TranslationSessionHost>(rootView());
    translateController_ = std::make_unique<EditorTranslateController>(std::move(translator));

    QPointer<EditorWindowController> self(this);
    translateController_->onAnnotationsAdded = [self] {
        if (self) self->updateAfterEdit(false);
    };
    const auto store = [self](const QString& identifier) {
        ZentropePreferencesStore(self->environment_.defaults).setTranslationTargetLanguage(identifier);
    };
    translateView_->onTargetChanged = [self, store](const QString& identifier) {
        if (self) store(identifier);
    };
    translateView_->onTranslate = [self, store](const QString& identifier) {
        if (!self) return;
        // Stored here as well as in onTargetChanged, so a target that was preselected and simply
        // accepted is remembered too.
        store(identifier);
        self->closeTranslatePopover();
        self->translateController_->translate(identifier);
    };
    translateView_->onCopy = [self] {
        if (!self) return;
        // The popover goes before mayLeave is asked, so it is closed even when the answer is no.
        self->closeTranslatePopover();
        // The translation is text read from the capture: it leaves only as the capture may.
        if (self->mayLeave()) self->translateController_->copyTranslation();
    };
}

// The environment's list wins when it has one, which lets tests supply languages without asking
// the system.
void EditorWindowController::translationLanguages(std::function<void(QStringList)> completion) const {
    if (environment_.translationLanguages) environment_.translationLanguages(std::move(completion));
    else TranslationLanguages::supported(std::move(completion));
}

void EditorWindowController::updateTranslateSupport() {
    QPointer<EditorWindowController> self(this);
    translationLanguages([self](const QStringList& languages) {
        if (self) self->toolbarView_->setTranslateSupported(!languages.isEmpty());
    });
}

void EditorWindowController::showTranslatePopover(QWidget* anchor) {
    if (!session_) return;
    canvasView_->cancelInteraction();
    prepareTextReader();
    // Refreshed at each opening, because a run may have produced a translation since the last one.
    translateView_->setCanCopy(translateController_->hasTranslation());
    // Centres the popover under the anchor with a gap of 6. With an anchor 40 wide and a popover
    // 280 wide, x is 20 - 140 = -120, so it starts 120 left of the button. Without a visible
    // anchor it stays where it was.
    if (anchor && anchor->isVisible())
        translatePopover_->move(anchor->mapToGlobal(
            QPoint(anchor->width() / 2 - translatePopover_->width() / 2, anchor->height() + 6)));
    translatePopover_->show();
    translateView_->languagePopup->setFocus();

    // The popover is already up, so a slow answer does not delay it. The stored target is read
    // when the languages arrive, which picks up a choice made since the last opening.
    QPointer<EditorWindowController> self(this);
    translationLanguages([self](const QStringList& languages) {
        if (!self) return;
        const auto options = TranslationTargets::options(languages);
        const auto stored = ZentropePreferencesStore(self->environment_.defaults).translationTargetLanguage();
        self->translateView_->setOptions(
            options, TranslationTargets::selection(stored, TranslationTargets::preferredLanguages(), options));
    });
}

void EditorWindowController::closeTranslatePopover() { translatePopover_->hide(); }

bool EditorWindowController::isTranslatePopoverShown() const { return translatePopover_->isVisible(); }

} // namespace zentrope
