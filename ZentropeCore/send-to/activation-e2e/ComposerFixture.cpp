// A chat-like window: a one-line field at the top (focused first) and a message composer at the
// bottom. Prints "ready" once shown and "focus line" or "focus composer" whenever the focus moves.

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Composer fixture"));
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    line->setAccessibleName(QStringLiteral("search"));
    auto* composer = new QTextEdit;
    composer->setAccessibleName(QStringLiteral("composer"));
    composer->setMinimumHeight(160);
    layout->addWidget(line);
    layout->addStretch(1);
    layout->addWidget(composer);
    window.resize(600, 480);
    window.move(200, 150);
    QObject::connect(&application, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        std::puts(now == composer ? "focus composer" : now == line ? "focus line" : "focus other");
        std::fflush(stdout);
    });
    window.show();
    line->setFocus();
    QTimer::singleShot(300, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return application.exec();
}
