// SPDX-License-Identifier: MIT
// A program that leaks on purpose, from a handler Qt calls, the way a
// leak in one of the window's handlers would. Under LeakSanitizer with the
// test run's suppressions it must be reported: if it is not, the
// suppressions hide the program's own leaks.
#include <QCoreApplication>
#include <QTimer>

namespace {

// Kept out of line so that the leak has a frame of its own.
__attribute__((noinline)) void leakFromAHandler()
{
    volatile char* lost = new char[4096];
    lost[0] = 1;
    lost = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] {
        leakFromAHandler();
        app.quit();
    });
    return app.exec();
}
