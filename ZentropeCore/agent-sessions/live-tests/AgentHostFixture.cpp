// A small application with a window that runs commands in terminals, as a terminal emulator or
// an editor would: each argument after the first is run by `script` (a pseudo-terminal) in the
// project folder given first. Prints "ready" once its window shows. The commands are bash: `script`
// runs them with $SHELL, which a bare CI environment leaves unset (and /bin/sh has no `exec -a`).

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) return 2;
    QLabel window(QStringLiteral("agent host fixture"));
    window.setWindowTitle(QStringLiteral("Agent host fixture"));
    window.resize(320, 120);
    window.show();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    std::vector<std::unique_ptr<QProcess>> terminals;
    for (const QString& command : arguments.mid(2)) {
        auto terminal = std::make_unique<QProcess>();
        terminal->setWorkingDirectory(arguments[1]);
        terminal->setProcessEnvironment(environment);
        terminal->setProgram(QStringLiteral("script"));
        terminal->setArguments({QStringLiteral("-qc"), command, QStringLiteral("/dev/null")});
        terminal->start();
        terminals.push_back(std::move(terminal));
    }
    QTimer::singleShot(200, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    const int result = application.exec();
    for (auto& terminal : terminals) terminal->kill();
    return result;
}
