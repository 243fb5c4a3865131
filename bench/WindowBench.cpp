// SPDX-License-Identifier: MIT
// The picture commands as the user feels them: the real window (offscreen)
// holds the 6000 x 4000 photograph, and each command is timed from its
// handler's call until the view has repainted. Beside each, the command's
// own routine on the same picture, so the ratio says what the window adds
// (snapshot, repaint, caption) on top of the work itself.
//
// The turns, resize, sharpen, contrast, frames, crop and undo run in the
// fitted view, where the shown picture is a shrunken preview; the title and
// the watermark need the picture shown at full size, so they run with
// "View" unticked. The zoom steps start from the fitted view.
//
// Also: a title on a palette picture beside one on a 24-bit picture, and a
// small repaint of a transparent picture beside that of an opaque one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "BenchPictures.h"
#include "app/MainWindow.h"
#include "imaging/Commands.h"
#include "platform/Picture.h"
#include "platform/PreviewScale.h"
#include "platform/ui/ScriptedDialogs.h"

namespace {

struct Command {
    const char* name;
    bool fitted; // run in the fitted view (else at full size)
    // The handler, as the window's button or menu item calls it.
    std::function<void(MainWindow&)> inWindow;
    // The same work done by the routine on a bare picture; the form only
    // lends its settings.
    std::function<void(MainWindow&, TPicture&)> routine;
};

FrameSettings frameOf(MainWindow& f)
{
    return {f.frameWidth->Value(), f.titleLabel->ClientHeight(), f.frameColourSwatch->BrushColor(), f.borderColourSwatch->BrushColor()};
}

TitleSettings titleOf(MainWindow& f)
{
    TitleSettings title;
    title.font = f.titleLabel->Font();
    title.look = TitleLook::Raised;
    title.frame = true;
    return title;
}

constexpr int kResizeTo = 3000;

// The crop: a rectangle dragged in the fitted view with Shift held.
const TRect kCropDrag = Rect(100, 60, 500, 360);

const std::vector<Command>& commands()
{
    static const std::vector<Command> list = {
        {"turnRight", true, [](MainWindow& f) { f.turnRight(); }, [](MainWindow&, TPicture& p) { TurnPicture(p, Turn::Right); }},
        {"turnLeft", true, [](MainWindow& f) { f.turnLeft(); }, [](MainWindow&, TPicture& p) { TurnPicture(p, Turn::Left); }},
        {"resize", true, [](MainWindow& f) { f.resizePicture(); },
         [](MainWindow&, TPicture& p) { ResizePicture(p, kResizeTo); }},
        {"sharpen", true, [](MainWindow& f) { f.sharpen(); }, [](MainWindow&, TPicture& p) { SharpenPicture(p); }},
        {"contrastUp", true, [](MainWindow& f) { f.raiseContrast(); },
         [](MainWindow&, TPicture& p) { ChangeContrast(p, ContrastStep::Up); }},
        {"contrastDown", true, [](MainWindow& f) { f.lowerContrast(); },
         [](MainWindow&, TPicture& p) { ChangeContrast(p, ContrastStep::Down); }},
        {"framePlain", true, [](MainWindow& f) { f.addFrame(); },
         [](MainWindow& f, TPicture& p) { FramePicture(p, FrameKind::Plain, frameOf(f)); }},
        {"frameBottom", true, [](MainWindow& f) { f.addFrameWithBottomBand(); },
         [](MainWindow& f, TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frameOf(f)); }},
        {"frameTop", true, [](MainWindow& f) { f.addFrameWithTopBand(); },
         [](MainWindow& f, TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frameOf(f)); }},
        {"title", false, [](MainWindow& f) { f.titleTool().setIntoPicture(); },
         [](MainWindow& f, TPicture& p) {
             DrawTitleOn(p, f.titleLabel->Caption(), titleOf(f), TPoint{f.titleLabel->x(), f.titleLabel->y()},
                         f.titleLabel->size());
         }},
        {"watermark", false, [](MainWindow& f) { f.watermarkTool().setIntoPicture(); },
         [](MainWindow& f, TPicture& p) {
             BlendWatermarkOn(p, *f.watermarkImage->Picture().Graphic(),
                              TPoint{f.watermarkImage->x(), f.watermarkImage->y()}, f.blend());
         }},
        {"crop", true,
         [](MainWindow& f) {
             f.cropTool().press(Qt::LeftButton, Qt::ShiftModifier, kCropDrag.Left, kCropDrag.Top);
             f.cropTool().move(Qt::ShiftModifier, kCropDrag.Right, kCropDrag.Bottom);
             f.cropTool().release(Qt::LeftButton, Qt::ShiftModifier, kCropDrag.Right, kCropDrag.Bottom);
         },
         [](MainWindow& f, TPicture& p) { CropPicture(p, ViewToImageRect(kCropDrag, *f.pictureView, 0, 0)); }},
        // Zoom steps from the fitted view: to 25 %, whose look is made from
        // the photo beside the same shrink alone; to 100 % and 200 %, drawn
        // straight from the picture's pixels (the routine: nothing).
        {"zoomIn", true, [](MainWindow& f) { f.zoomIn(); },
         [](MainWindow&, TPicture& p) { benchmark::DoNotOptimize(ScaleForPreview(p.Bitmap(), 1500, 1000)); }},
        {"zoomTo100", true, [](MainWindow& f) { f.zoomToActual(); }, [](MainWindow&, TPicture&) {}},
        {"zoomTo200", true, [](MainWindow& f) { f.zoom().zoomTo(2.0, QPoint(382, 224)); }, [](MainWindow&, TPicture&) {}},
        // Taken back after a contrast change.
        {"undo", true, [](MainWindow& f) { f.undo(); }, [](MainWindow&, TPicture& p) { p.SetBitmap(BenchPhoto()); }},
    };
    return list;
}

// A window with the photograph in it, as the user has it before a command:
// the view painted, the settings of the bench in place.
class Window {
public:
    explicit Window(bool fitted)
    {
        MainWindow::settingsOverride = {settings_.filePath(QStringLiteral("mervane.dat")),
                                    settings_.filePath(QStringLiteral("mervane.dat"))};
        SetDialogService(&dialogs_);
        form_ = std::make_unique<MainWindow>();
        form_->show();
        form_->resizeLimit->SetValue(kResizeTo);
        form_->raisedTextAction->setChecked(true);
        form_->titleFrameAction->setChecked(true);
        form_->blendPercent->SetValue(40);
        form_->watermarkTool().createFromTitle();
        form_->watermarkImage->SetBounds(200, 200, form_->watermarkImage->width(), form_->watermarkImage->height());
        form_->titleLabel->move(120, 300);
        if (!fitted) {
            form_->fitViewBox->setChecked(false);
            form_->fitViewChanged();
        }
        QApplication::processEvents();
    }
    ~Window()
    {
        form_.reset();
        SetDialogService(nullptr);
        MainWindow::settingsOverride = {};
    }
    MainWindow& form() { return *form_; }
    // The photograph in the window and its view painted; for the undo, a
    // change made to take back.
    void reset(const Command& command)
    {
        form_->document().Clear();
        form_->pictureView->Picture().SetBitmap(BenchPhoto());
        if (command.fitted)
            form_->zoomToFit(); // after a zoom step
        form_->pictureChanged(form_.get());
        if (std::string(command.name) == "undo")
            form_->raiseContrast();
        form_->pictureView->repaint();
        QApplication::processEvents();
    }
    const QStringList& errors() const { return dialogs_.errors; }

private:
    QTemporaryDir settings_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<MainWindow> form_;
};

void windowCommand(benchmark::State& state, const Command& command)
{
    Window window(command.fitted);
    MainWindow& form = window.form();
    for (auto _ : state) {
        state.PauseTiming();
        window.reset(command);
        state.ResumeTiming();
        command.inWindow(form);
        form.pictureView->repaint();
        QApplication::processEvents();
    }
    if (!window.errors().isEmpty())
        state.SkipWithError(window.errors().first().toLocal8Bit().constData());
}

void routineCommand(benchmark::State& state, const Command& command)
{
    Window window(command.fitted);
    MainWindow& form = window.form();
    TPicture picture;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset(command);
        picture.SetBitmap(BenchPhoto());
        state.ResumeTiming();
        command.routine(form, picture);
    }
}

// A raised title in a frame drawn on a 4000 x 3000 picture, 24-bit or
// 8-bit: on a palette picture only the pixels the title changes are mapped
// back to the palette, so it should cost about what the 24-bit one does.
void titleOn(benchmark::State& state, TPixelFormat format)
{
    TBitmap source = BenchPhoto();
    source.SetSize(4000, 3000);
    source.SetPixelFormat(format);
    TitleSettings title;
    title.font.SetName(QStringLiteral("Liberation Sans"));
    title.look = TitleLook::Raised;
    title.frame = true;
    TPicture picture;
    for (auto _ : state) {
        state.PauseTiming();
        picture.SetBitmap(source);
        state.ResumeTiming();
        DrawTitleOn(picture, QStringLiteral("Summer by the sea"), title, TPoint{1200, 1500}, QSize(300, 32));
    }
}

void BM_Title24(benchmark::State& state) { titleOn(state, TPixelFormat::pf24bit); }
void BM_TitlePalette(benchmark::State& state) { titleOn(state, TPixelFormat::pf8bit); }
BENCHMARK(BM_Title24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitlePalette)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repainting a 50 x 30 part of the view of a 4000 x 3000 picture with a
// transparent colour (a title dragged over it), beside the same on an
// opaque one.
void repaintPart(benchmark::State& state, bool transparent)
{
    TBitmap picture = BenchPhoto();
    picture.SetSize(4000, 3000);
    picture.SetPixelFormat(TPixelFormat::pf8bit);
    TImage view;
    view.resize(4000, 3000);
    view.Picture().SetBitmap(picture);
    view.SetTransparent(transparent);
    // Painted for certain, exposed or not: the control renders the part
    // into an image as it would onto the screen.
    QImage screen(50, 30, QImage::Format_RGB32);
    view.render(&screen, QPoint(), QRegion(0, 0, 50, 30));
    for (auto _ : state)
        view.render(&screen, QPoint(), QRegion(700, 500, 50, 30));
}

void BM_RepaintTransparent(benchmark::State& state) { repaintPart(state, true); }
void BM_RepaintOpaque(benchmark::State& state) { repaintPart(state, false); }
BENCHMARK(BM_RepaintTransparent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RepaintOpaque)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool registered = [] {
    for (const Command& c : commands()) {
        benchmark::RegisterBenchmark((std::string("BM_WindowCommand/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { windowCommand(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4)
            ->Repetitions(3)
            ->ReportAggregatesOnly(false);
        benchmark::RegisterBenchmark((std::string("BM_CommandRoutine/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { routineCommand(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4)
            ->Repetitions(3)
            ->ReportAggregatesOnly(false);
    }
    return true;
}();

} // namespace
