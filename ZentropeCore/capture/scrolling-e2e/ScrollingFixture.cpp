// A small application with one long text view, for the scrolling capture's end-to-end test.
//
//   zentrope_scrolling_fixture <scrollbar|wheel> <rendering.png> [<start>]
//
// "scrollbar": the view shows its vertical scroll bar, which can be set through accessibility.
// "wheel": the view has no scroll bar and calls itself a web document, so it is scrolled by
// wheel events. Once shown, the program writes the view's whole content to the PNG (its own
// full rendering), scrolls the view down to <start> pixels (0 when not given), as a person
// reading it would have, and prints "ready"; it then prints "scroll <value>" whenever the view moves and
// "key <Qt key>" for every key it receives.

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int lineHeight = 24;
constexpr int lineCount = 90;
constexpr int viewWidth = 600;
constexpr int viewHeight = 500;

class KeyReporter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view is the window and has the focus; keys it leaves alone go no further up.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            std::printf("key %d\n", static_cast<QKeyEvent*>(event)->key());
            std::fflush(stdout);
        }
        return false;
    }
};

class WebDocument : public QAccessibleWidget {
public:
    explicit WebDocument(QWidget* widget) : QAccessibleWidget(widget, QAccessible::WebDocument) {}
};

QAccessibleInterface* webDocumentFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QScrollArea") && object->objectName() == QLatin1String("page"))
        return new WebDocument(static_cast<QWidget*>(object));
    return nullptr;
}

// Lines of different lengths and shades, so that no two places of the text look alike.
QString lineText(int line) {
    static const char* words[] = {"scrolling", "capture", "of", "a", "long", "text", "view", "with", "lines",
                                  "that", "differ", "from", "each", "other", "in", "length", "and", "words"};
    QString text = QStringLiteral("Line %1:").arg(line);
    for (int i = 0; i < 3 + (line * 7) % 11; ++i) text += QLatin1Char(' ') + QLatin1String(words[(line * 5 + i * 3) % 18]);
    return text;
}

QWidget* content(int width) {
    auto* column = new QWidget;
    column->setFixedSize(width, lineHeight * lineCount);
    column->setAutoFillBackground(true);
    column->setPalette(QPalette(Qt::black, QColor(250, 250, 246)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    for (int line = 0; line < lineCount; ++line) {
        auto* label = new QLabel(lineText(line), column);
        label->setFont(font);
        label->setGeometry(8 + (line * 13) % 40, line * lineHeight, width - 60, lineHeight);
        label->setAutoFillBackground(true);
        const int shade = 235 - (line * 37) % 60;
        label->setPalette(QPalette(QColor(20, 20, 20), QColor(shade, shade + 8, 255)));
    }
    return column;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4) return 2;
    const int start = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    const bool wheel = QString::fromLocal8Bit(argv[1]) == QLatin1String("wheel");
    const QString rendering = QString::fromLocal8Bit(argv[2]);
    QAccessible::installFactory(webDocumentFactory);
    KeyReporter keys;
    application.installEventFilter(&keys);

    QScrollArea view;
    view.setObjectName(wheel ? QStringLiteral("page") : QStringLiteral("text"));
    view.setWindowTitle(QStringLiteral("Scrolling fixture"));
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(wheel ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    const int scrollBarWidth = wheel ? 0 : view.verticalScrollBar()->sizeHint().width();
    QWidget* column = content(viewWidth - scrollBarWidth);
    view.setWidget(column);
    view.setFocusPolicy(Qt::StrongFocus);
    // Over the middle of a 1920 × 1080 screen, where the progress panel shows.
    view.setGeometry(660, 290, viewWidth, viewHeight);
    view.show();
    view.activateWindow();
    view.setFocus();

    QObject::connect(view.verticalScrollBar(), &QScrollBar::valueChanged, [](int value) {
        std::printf("scroll %d\n", value);
        std::fflush(stdout);
    });
    QTimer::singleShot(300, [&] {
        column->grab().toImage().save(rendering);
        view.verticalScrollBar()->setValue(start);
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return application.exec();
}
