/*
 * Keeps the last known dark and transparency answers and signals only when one of them moves.
 * Palette events and compositing changes both end in update, which reads the palette afresh and
 * takes the transparency answer from its caller.
 */
#include "PaletteAppearance.h"

#include "Windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace zentrope::platform {

PaletteAppearance::PaletteAppearance() : PaletteAppearance(Windows::current()) {}

PaletteAppearance::PaletteAppearance(Windows& windows)
    : dark_(isDarkPalette(QGuiApplication::palette())), reduces_(!windows.compositingManagerRuns()) {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    connect(&windows, &Windows::compositingChanged, this, [this](bool runs) { update(!runs); });
}

bool PaletteAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        update(reduces_);
    // False lets the application handle the event as usual.
    return false;
}

void PaletteAppearance::update(bool reduces) {
    const bool dark = isDarkPalette(QGuiApplication::palette());
    if (dark == dark_ && reduces == reduces_) return;
    // Both fields are set before the signal, so that listeners read the new answers.
    dark_ = dark;
    reduces_ = reduces;
    emit changed();
}

} // namespace zentrope::platform
