// Mervane: prepares photographs for publishing.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

#include "EarlyPreview.h"
#include "Form1.h"

namespace {

void printHelp()
{
    std::printf("usage: mervane [picture]\n"
                "       mervane --help | --version\n\n"
                "Prepares photographs for publishing in one window: titles, frames, watermarks,\n"
                "quarter turns, resizing, sharpening, contrast and cropping, saved as GIF, JPEG,\n"
                "PNG, BMP or EMF or copied to the clipboard. The picture given is opened at once.\n\n"
                "  -h, --help      print this text and exit\n"
                "  --version       print the version and exit\n\n"
                "The choices made in the window are kept in mervane.dat beside the program, or in\n"
                "~/.config/Mervane/mervane.dat when that file cannot be written; a read-only\n"
                "mervane.dat beside the program then gives the starting choices.\n\n"
                "mervane-convert applies the same routines from the command line; see\n"
                "mervane-convert --help, and the manual pages mervane(1) and mervane-convert(1).\n");
}

// The program's icon at every size built in.
QIcon programIcon()
{
    QIcon icon;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("mervane %s\n", MERVANE_VERSION);
            return 0;
        }
    }
    // The photo's preview is decoded while the window is set up.
    EarlyPreview preview(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    QApplication::setApplicationVersion(QStringLiteral(MERVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mervane.Mervane"));
    QApplication::setWindowIcon(programIcon());
    TForm1 Form1(QApplication::arguments().mid(1));
    preview.Drop();
    Form1.show();
    return app.exec();
}
