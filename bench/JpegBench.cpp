// SPDX-License-Identifier: MIT
// JPEG in and out on a 24-megapixel photograph-like picture, beside
// libjpeg-turbo alone on the same file: decoding into one reused buffer, and
// encoding at quality 80 into a file (fsync included, as our writer does).
// Also the way from opening a file to the window's first paint, which for
// a large JPEG comes from a reduced decode and should cost a fraction of
// the full decode.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

#include "BenchPictures.h"
#include "app/MainWindow.h"
#include "imaging/PixelRoutines.h"
#include "platform/Picture.h"
#include "platform/Writers.h"
#include "platform/ui/ScriptedDialogs.h"

namespace {

// The photograph saved once by our writer.
const QString& jpegFile()
{
    static const QString name = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/mervane-bench-photo.jpg");
        WritePictureFile(BenchPhoto(), path);
        return path;
    }();
    return name;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_LoadJpeg(benchmark::State& state)
{
    const QString& path = jpegFile();
    for (auto _ : state) {
        // What opening a picture does: the reader for the extension, then a bitmap of it.
        TPicture picture;
        picture.LoadFromFile(path);
        if (!picture.HasBitmap())
            picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
        benchmark::DoNotOptimize(picture.Bitmap().ConstScanLine(0));
    }
}

void BM_LibjpegDecode(benchmark::State& state)
{
    const QString& path = jpegFile();
    // Its buffer is made and touched once, outside the timing.
    std::vector<uint8_t> pixels(std::size_t(BenchPhoto().Width()) * BenchPhoto().Height() * 3, 0);
    for (auto _ : state) {
        const QByteArray data = fileBytes(path);
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const std::size_t stride = std::size_t(cinfo.output_width) * 3;
        pixels.resize(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            for (int i = 0; i < 16; ++i)
                rows[i] = pixels.data() + stride * std::min<std::size_t>(cinfo.output_scanline + i, cinfo.output_height - 1);
            jpeg_read_scanlines(&cinfo, rows, 16);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_LibjpegEncode(benchmark::State& state)
{
    const TBitmap& b = BenchPhoto();
    const QByteArray name = (QDir::tempPath() + QStringLiteral("/mervane-bench-libjpeg.jpg")).toLocal8Bit();
    for (auto _ : state) {
        FILE* file = std::fopen(name.constData(), "wb");
        if (!file) {
            state.SkipWithError("cannot create the file");
            return;
        }
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = JDIMENSION(b.Width());
        cinfo.image_height = JDIMENSION(b.Height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 80, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(b.ConstScanLine(int(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    std::remove(name.constData());
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// From the open call to the first paint of the fitted view in the window
// (a large JPEG shows from its reduced decode; the whole picture is read
// aside and waited for outside the timing).
void BM_OpenToPaint(benchmark::State& state)
{
    const QString& path = jpegFile();
    QTemporaryDir settings;
    MainWindow::settingsOverride = {settings.filePath(QStringLiteral("mervane.dat")), settings.filePath(QStringLiteral("mervane.dat"))};
    ScriptedDialogService dialogs;
    SetDialogService(&dialogs);
    {
        MainWindow form;
        form.show();
        QApplication::processEvents();
        const PaintCounter counter(form.pictureView);
        int unpainted = 0;
        for (auto _ : state) {
            const int before = counter.paints;
            form.loadImage(path);
            form.pictureView->repaint();
            state.PauseTiming();
            unpainted += counter.paints == before;
            form.ensureFullPicture();
            // Let go of the picture and its snapshot, as a fresh start would have them.
            form.document().Clear();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        if (!dialogs.errors.isEmpty())
            state.SkipWithError(dialogs.errors.first().toLocal8Bit().constData());
        else if (unpainted)
            state.SkipWithError("the view was not painted");
    }
    SetDialogService(nullptr);
    MainWindow::settingsOverride = {};
}

} // namespace

BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenToPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
