/*
 * Supplies the explanatory texts of the preference rows. Each function asks L for its text anew on
 * every call, so no translated copy is kept here. The English sentence is the argument handed to
 * L, so an edit to the wording also changes what L is asked for.
 */
#include "GeneralPreferenceInfo.h"

#include "ZentropeLocalisation.h"

namespace zentrope::GeneralPreferenceInfo {

QString postCaptureSurface() {
    // Adjacent literals join into one string, so the space at the end of a piece is what keeps the
    // words apart.
    return L(QStringLiteral("Choose what appears after each capture. Tiny Preview shows a small preview you can copy, "
                            "drag or save. Editor opens the capture so you can mark it up straight away."));
}

QString savedFormat() {
    return L(QStringLiteral("The file type used when you save a capture. PNG keeps every pixel sharp, JPEG makes "
                            "smaller files for photos, and PDF splits long captures into pages."));
}

QString saveAtOneX() {
    return L(QStringLiteral("A Retina display captures twice as many pixels as it shows. Turn this on to save files at "
                            "their on-screen size. Copying and dragging always keep full resolution, and PDF is never "
                            "scaled."));
}

QString savedFolder() {
    return L(QStringLiteral("The folder where saved captures go."));
}

QString launchAtLogin() {
    return L(QStringLiteral("Opens Zentrope when you log in to your Mac, so its menu bar icon and shortcuts are ready."));
}

QString screenRecording() {
    return L(QStringLiteral("macOS asks for this permission before Zentrope can capture anything on your screen."));
}

QString accessibility() {
    return L(QStringLiteral("Lets Zentrope scroll windows for scrolling captures and press Command-V for a workflow's "
                            "Send to step."));
}

// The list is written out by hand, so a text added above appears here only when it is entered too,
// at the place of its row.
QStringList all() {
    return {postCaptureSurface(), savedFormat(), saveAtOneX(), savedFolder(), launchAtLogin(), screenRecording(),
            accessibility()};
}

} // namespace zentrope::GeneralPreferenceInfo
