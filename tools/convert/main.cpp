// mervane-convert: applies the program's own picture routines from the
// command line. INPUT is read through the same registry and conversion as
// "New image"; the operations run in the order given; OUTPUT is written by
// its extension.
#include <cstdio>

#include <QGuiApplication>

#include "Operations.h"
#include "complib/bitmapstuff.h"
#include "platform/codecs/Writers.h"

namespace {

void printUsage(FILE* to)
{
    std::fprintf(to, "usage: mervane-convert [operations...] INPUT OUTPUT\n\n"
                     "Reads INPUT (any picture the program opens), applies the operations in the\n"
                     "order given and writes OUTPUT by its extension (.bmp .jpg .png .gif .emf;\n"
                     "none: JPEG).\n\noperations:\n%s",
                 qPrintable(OperationsHelp()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        std::vector<Operation> operations;
        QStringList files;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
                printUsage(stdout);
                return 0;
            }
            if (!ParseOperation(args, i, operations))
                files << args[i];
        }
        if (files.size() != 2) {
            printUsage(stderr);
            return 2;
        }
        TPicture picture;
        picture.LoadFromFile(files[0]);
        if (!picture.HasBitmap())
            picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
        for (const Operation& op : operations)
            op(picture);
        if (!WritePictureFile(picture.Bitmap(), files[1]))
            throw Exception(QStringLiteral("Cannot write pictures of this kind (%1)").arg(files[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mervane-convert: %s\n", e.what());
        return 1;
    }
    return 0;
}
