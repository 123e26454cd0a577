#pragma once

#include <QScrollArea>

namespace zentrope {

// Holds one preferences pane at the top of a vertically scrolling area, so that a pane taller
// than the screen scrolls.
class PreferencesScrollView : public QScrollArea {
public:
    explicit PreferencesScrollView(QWidget* pane, QWidget* parent = nullptr);

    QWidget* pane() const { return pane_; }
    // The height the pane wants at its width.
    int contentHeight() const;

private:
    QWidget* pane_;
};

} // namespace zentrope
