#pragma once

#include <QObject>

namespace zentrope {

// Qt opens a submenu to the right wherever it fits on the screen, also under a menu that had to
// open to the left: at the right edge of a screen (the tray's menu) the third level then lies
// over the first. Installed once, every submenu of a menu that opened to the left opens to the
// left too, where there is room for it.
class MenuCascade final : public QObject {
public:
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace zentrope
