/*
 * Joins a button, a workflow picker and the owner's callbacks. The choices are fetched anew for
 * each request, and a pick from the list or the marked default ends in onChoose.
 */
#include "RunWorkflowControl.h"

#include "ChromeButton.h"
#include "PreviewToast.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

RunWorkflowControl::RunWorkflowControl()
    : button_(new ChromeButton(QStringLiteral("play.circle"), L("Run workflow"), 14)) {
    const QString help = L("Run workflow (Return)\nChoose workflow (⌘Return)");
    button_->setToolTip(help);
    button_->setAccessibleDescription(help);
    QObject::connect(button_, &QAbstractButton::clicked, button_.data(), [this] { showPicker(); });
    // onChoose is read at the moment of the pick, so the owner may set or replace it after
    // construction.
    picker_.onChoose = [this](const QUuid& id) {
        if (onChoose) onChoose(id);
    };
}

// Once an owner has put the button into its layout, the owner's widget frees it.
RunWorkflowControl::~RunWorkflowControl() {
    // The QPointer is null if a parent has already deleted the button.
    if (button_ && !button_->parent()) delete button_;
}

CaptureWorkflowChoices RunWorkflowControl::currentChoices() const { return choices ? choices() : CaptureWorkflowChoices{}; }

void RunWorkflowControl::showPicker() { picker_.show(currentChoices(), button_); }

void RunWorkflowControl::runDefault() {
    const CaptureWorkflowChoices current = currentChoices();
    // A marked ID is reported without being looked up in the items.
    if (current.markedID) {
        if (onChoose) onChoose(*current.markedID);
    } else if (!current.items.empty()) {
        picker_.show(current, button_);
    } else {
        const QString text = L("No workflows. Create one in Preferences.");
        if (showToast) showToast(text, 1.1);
        else PreviewToast::show(text, 1.1);
    }
}

} // namespace zentrope
