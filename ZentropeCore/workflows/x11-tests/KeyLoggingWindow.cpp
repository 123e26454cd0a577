// Another application for the Send to tests: a window that writes "ready" once it is on the
// screen and then one line per key press, the key's text and whether exactly Ctrl was held.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class KeyLoggingWindow final : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Control) return;
        const QString key = QKeySequence(event->key()).toString();
        std::printf("%s %s\n", qPrintable(key), event->modifiers() == Qt::ControlModifier ? "ctrl" : "other");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    KeyLoggingWindow window;
    window.setWindowTitle(QStringLiteral("Key logging window"));
    window.setGeometry(500, 300, 320, 200);
    window.show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &window, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        ready.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    ready.start(50);
    return application.exec();
}
