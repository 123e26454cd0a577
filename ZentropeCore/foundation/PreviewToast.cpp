#include "PreviewToast.h"

#include "Dispatch.h"
#include "Geometry.h"
#include "ScreenCoordinates.h"
#include "Screens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

constexpr double kBottomOffset = 56;
constexpr double kStackStep = 44; // the panel's height plus an 8-point gap
constexpr double kTextPadding = 32;
constexpr int kLabelInsetX = 12;
constexpr int kLabelInsetY = 6;
constexpr double kCornerRadius = 10;

int visibleToasts = 0;

// The panel draws its own rounded background; the window itself stays transparent.
class ToastPanel final : public QWidget {
public:
    ToastPanel()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(path, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.94f));
    }
};

std::unique_ptr<QWidget> makePanel(const QString& text, double width) {
    auto panel = std::make_unique<ToastPanel>();
    panel->resize(static_cast<int>(width), static_cast<int>(PreviewToast::panelHeight));

    auto* label = new QLabel(panel.get());
    // Toasts carry window titles, app, agent and file names: markup in them is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PreviewToast::toastFont());
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    const QRect labelRect = panel->rect().adjusted(kLabelInsetX, kLabelInsetY, -kLabelInsetX, -kLabelInsetY);
    label->setGeometry(labelRect);
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, labelRect.width()));
    return panel;
}

} // namespace

PreviewToast::Handle::Handle(std::unique_ptr<QWidget> panel) : panel_(panel.release()) {
    // The last holder can be a timer torn down with the application object, after Qt's windowing
    // is gone; a toast still up when the application quits goes with the other windows instead.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, panel_.data(),
                     [panel = panel_] { delete panel.data(); });
}

PreviewToast::Handle::~Handle() {
    // One deleted during QApplication's teardown crashes; that far only a toast of an
    // application that never ran its loop gets, and it is left to the process's end.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) delete panel_.data();
}

void PreviewToast::Handle::dismiss() {
    if (isDismissed_) return;
    isDismissed_ = true;
    if (panel_) panel_->hide();
    visibleToasts = std::max(visibleToasts - 1, 0);
}

const QFont& PreviewToast::toastFont() {
    static const QFont font = [] {
        QFont f = QApplication::font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        return f;
    }();
    return font;
}

int PreviewToast::visibleCount() { return visibleToasts; }

double PreviewToast::width(const QString& text) {
    const double natural = std::ceil(QFontMetricsF(toastFont()).horizontalAdvance(text));
    return std::clamp(natural + kTextPadding, minimumWidth, maximumWidth);
}

std::shared_ptr<PreviewToast::Handle> PreviewToast::show(const QString& text, double duration) {
    Q_ASSERT(platform::isMainThread());
    const double panelWidth = width(text);
    auto panel = makePanel(text, panelWidth);

    if (const auto screen = platform::Screens::current().mainScreen()) {
        const Rect visible = screen->visibleFrame;
        const Rect frame(visible.midX() - panelWidth / 2, visible.minY() + kBottomOffset + kStackStep * visibleToasts,
                         panelWidth, panelHeight);
        panel->move(platform::qtRectFromGlobal(frame).toRect().topLeft());
    }
    ++visibleToasts;
    panel->show();

    auto handle = std::make_shared<Handle>(std::move(panel));
    platform::mainAfter(duration, [handle] { handle->dismiss(); });
    return handle;
}

} // namespace zentrope
