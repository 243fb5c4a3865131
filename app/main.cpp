// SPDX-License-Identifier: MIT
// Mervane: prepares photographs for publishing.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

#include "EarlyPreview.h"
#include "MainWindow.h"
#include "ToolBar.h"
#include "platform/PictureFormats.h"
#include "platform/Translations.h"

namespace {

// The words of a paragraph in lines of at most 80 characters.
QByteArray wrapped(const QString& paragraph)
{
    QString text;
    int column = 0;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column > 0 && column + 1 + word.size() > 80) {
            text += QLatin1Char('\n');
            column = 0;
        } else if (column > 0) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += int(word.size());
    }
    return text.toUtf8();
}

void printHelp()
{
    const QByteArray about = wrapped(
        QCoreApplication::translate("main", "Prepares photographs for publishing in one window: titles, frames, watermarks, quarter "
                       "turns, resizing, sharpening, contrast and cropping, saved as %1, or copied to the "
                       "clipboard. The picture given is opened at once.")
            .arg(SavedFormatNames()));
    std::printf("%s%s\n\n%s", QCoreApplication::translate("main", "usage: mervane [picture]\n"
                "       mervane --help | --version\n\n").toUtf8().constData(),
                about.constData(),
                QCoreApplication::translate("main", "  -h, --help      print this text and exit\n"
                "  --version       print the version and exit\n\n"
                "The choices made in the window are kept in mervane.dat beside the program, or in\n"
                "~/.config/Mervane/mervane.dat when that file cannot be written or the program is\n"
                "installed; a mervane.dat beside the program then gives the starting choices.\n\n"
                "mervane-convert applies the same routines from the command line; see\n"
                "mervane-convert --help, and the manual pages mervane(1) and mervane-convert(1).\n").toUtf8().constData());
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
            // Still no window system: the translation needs only the core.
            QCoreApplication core(argc, argv);
            InstallTranslations();
            printHelp();
            return 0;
        }
        // Not in the help: where the tool bar's controls sit, for tests
        // that click them in a real window.
        if (!std::strcmp(argv[i], "--tool-bar-layout")) {
            PrintToolBarLayout();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("mervane %s\n", MERVANE_VERSION);
            return 0;
        }
    }
    // The photo's preview is decoded while the window is set up.
    EarlyPreview preview(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    // A fractional scale (1.5) stays fractional rather than rounded to 2: the
    // view works in device pixels either way.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    InstallTranslations();
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    QApplication::setApplicationVersion(QStringLiteral(MERVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mervane.Mervane"));
    QApplication::setWindowIcon(programIcon());
    MainWindow window(QApplication::arguments().mid(1));
    preview.Drop();
    window.show();
    return app.exec();
}
