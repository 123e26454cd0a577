// A window of another application for the agent tests: one known sentence in large dark type
// on white, under the application name given as the first argument, titled with the third
// argument when there is one (and then placed below the untitled one, which it must not cover).

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    QApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    QLabel label(QString::fromLocal8Bit(argv[2]));
    label.setWindowTitle(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("Agent fixture"));
    label.setAlignment(Qt::AlignCenter);
    label.setMargin(40);
    label.setStyleSheet(QStringLiteral("QLabel { background: white; color: black; font-family: 'DejaVu Sans'; font-size: 40px; }"));
    label.resize(1100, 260);
    label.move(100, argc > 3 ? 600 : 200);
    label.show();
    return app.exec();
}
