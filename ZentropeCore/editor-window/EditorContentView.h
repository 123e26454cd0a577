#pragma once

#include "Geometry.h"

#include <QPointer>
#include <QWidget>

namespace zentrope {

// The height of the editor's toolbar strip, which also moves and maximises the window.
inline constexpr double editorToolbarHeight = 44;

// The editor window's content: the toolbar strip along the top, the scrolling canvas below it,
// the zoom bar floating over the bottom of the canvas, the recognition panel on the right and
// the find bar in the canvas's top-right corner. The view only places the views in its slots;
// the owner adds them as children. Frames are worked out with y growing upwards and turned
// into Qt's top-left coordinates only when applied.
class EditorContentView : public QWidget {
public:
    explicit EditorContentView(QWidget* parent = nullptr);

    QPointer<QWidget> toolbarView;
    QPointer<QWidget> contentView;
    QPointer<QWidget> zoomBar;
    QPointer<QWidget> sidePanel;
    QPointer<QWidget> findBar;

    // Places the slot views now.
    void layoutNow();
    // Asks for a layout at the next turn of the event loop.
    void setNeedsLayout();

    // The side panel's width for a content width when it is shown.
    static double sidePanelWidth(double width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place(QWidget* view, const Rect& frame) const;
    bool layoutPending_ = false;
};

} // namespace zentrope
