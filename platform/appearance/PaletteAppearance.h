#pragma once

#include "Appearance.h"

namespace zentrope::platform {

class Windows;

// The appearance on Linux: Qt 6.4 has no colour-scheme setting, so dark or light is read
// from the application palette (the desktop's theme sets it) and followed on every palette
// change. Linux has no "reduce transparency" setting either; transparency is reduced exactly
// when no compositing manager runs, since translucent windows would show black.
class PaletteAppearance final : public Appearance {
public:
    PaletteAppearance();
    explicit PaletteAppearance(Windows& windows);

    bool isDark() const override { return dark_; }
    bool reducesTransparency() const override { return reduces_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(bool reduces);

    bool dark_ = false;
    bool reduces_ = false;
};

} // namespace zentrope::platform
