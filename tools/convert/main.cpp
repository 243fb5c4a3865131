// mervane-convert: applies the program's own picture routines from the
// command line. INPUT is read through the same registry and conversion as
// "New image"; OUTPUT is written as a Windows BMP.
#include <cstdio>

#include <QGuiApplication>

#include "complib/bitmapstuff.h"
#include "platform/Picture.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mervane-convert INPUT OUTPUT.bmp\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2)
        return usage();
    try {
        TPicture picture;
        picture.LoadFromFile(args[0]);
        if (!picture.HasBitmap())
            picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
        picture.Bitmap().SaveToFile(args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mervane-convert: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "mervane-convert: unexpected error\n");
        return 1;
    }
    return 0;
}
