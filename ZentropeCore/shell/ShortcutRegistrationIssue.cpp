/*
 * Words an issue for the user, choosing the sentence by kind and, for a refused registration, by
 * status.
 */
#include "ShortcutRegistrationIssue.h"

#include "HotKeys.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

QString ShortcutRegistrationIssue::message() const {
    switch (kind_) {
    case Kind::duplicate:
        return LF("%1$@ and %2$@ use the same shortcut.", title(first_), title(second_));
    case Kind::registrationFailed:
        if (status_ == platform::HotKeys::keyTakenStatus)
            return LF("%1$@: another application already uses this shortcut. Choose a different one.", title(first_));
        return LF("%1$@ could not register this shortcut (status %2$ld).", title(first_), static_cast<qint64>(status_));
    case Kind::handlerFailed:
        return LF("Zentrope could not listen for global shortcuts (status %1$ld).", static_cast<qint64>(status_));
    }
    // Every enumerator returns above, so the empty text is left for a kind_ value outside the
    // enum.
    return {};
}

} // namespace zentrope
