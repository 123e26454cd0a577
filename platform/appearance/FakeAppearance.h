#pragma once

#include "Appearance.h"

namespace zentrope::platform {

// An appearance for tests: light and transparent until the test says otherwise; every
// change is announced as the desktop's would be.
class FakeAppearance final : public Appearance {
public:
    bool isDark() const override { return dark_; }
    bool reducesTransparency() const override { return reduces_; }

    void setDark(bool dark) { set(dark, reduces_); }
    void setReducesTransparency(bool reduces) { set(dark_, reduces); }

private:
    void set(bool dark, bool reduces) {
        if (dark == dark_ && reduces == reduces_) return;
        dark_ = dark;
        reduces_ = reduces;
        emit changed();
    }

    bool dark_ = false;
    bool reduces_ = false;
};

} // namespace zentrope::platform
