#pragma once

#include <QObject>

#include <memory>

class QPalette;

namespace zentrope::platform {

// The look the desktop asks for: dark or light, and whether translucent surfaces should be
// drawn opaque. Views resolve their colours again on `changed`. Main thread only.
class Appearance : public QObject {
    Q_OBJECT
public:
    ~Appearance() override = default;

    virtual bool isDark() const = 0;
    // True when translucent fills would not show as such (on X11: no compositing manager).
    virtual bool reducesTransparency() const = 0;

    // Whether a palette is a dark one: its window colour is darker than mid grey.
    static bool isDarkPalette(const QPalette& palette);

    // The desktop's appearance, made on first use.
    static Appearance& current();
    static void setCurrent(std::shared_ptr<Appearance> appearance);

signals:
    // Either answer changed.
    void changed();
};

} // namespace zentrope::platform
