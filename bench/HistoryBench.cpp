// SPDX-License-Identifier: MIT
// Undo and redo as the user feels them: the real window (offscreen, fitted
// view) holds the 6000 x 4000 photograph, and Ctrl+Z and Ctrl+Y are timed
// from the key press until the view has repainted, beside the command they
// take back (a quarter turn, a sharpen) timed from its handler's call. The
// aim: undo and redo no slower than the command.
//
// Also the memory of 20 steps: the most the pixel stores held at once
// while 20 turns, or 20 sharpens, were made, and what the history keeps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "BenchPictures.h"
#include "app/MainWindow.h"
#include "platform/PixelStore.h"
#include "platform/ui/ScriptedDialogs.h"

namespace {

// A window with the photograph open in the fitted view, no steps yet.
class PhotoWindow {
public:
    PhotoWindow()
    {
        const QString settings = dir_.filePath(QStringLiteral("mervane.dat"));
        MainWindow::settingsOverride = {settings, settings};
        SetDialogService(&dialogs_);
        form_ = std::make_unique<MainWindow>();
        form_->show();
        QApplication::processEvents();
    }
    ~PhotoWindow()
    {
        form_.reset();
        SetDialogService(nullptr);
        MainWindow::settingsOverride = {};
    }
    MainWindow& form() { return *form_; }
    // The photograph in pixels of the window's own, as after an open, and
    // one block of its size let go, as earlier commands leave one: the next
    // picture of that size takes it (PixelStore.h), whether a command or an
    // undo makes it.
    void reset()
    {
        form_->document().Clear();
        TBitmap own = BenchPhoto();
        own.ScanLine(0);
        form_->document().Paste(own);
        {
            TBitmap spare;
            spare.Allocate(own.Width(), own.Height(), own.PixelFormat());
        }
        repaint();
    }
    void repaint()
    {
        form_->pictureView->repaint();
        QApplication::processEvents();
    }
    // A key pressed and let go in the window, as the keyboard gives it.
    void key(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(form_->pictureView, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(form_->pictureView, &release);
    }
    const QStringList& errors() const { return dialogs_.errors; }

private:
    QTemporaryDir dir_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<MainWindow> form_;
};

struct Change {
    const char* name;
    std::function<void(MainWindow&)> run;
};

const Change kChanges[] = {
    {"turn", [](MainWindow& f) { f.turnRight(); }},
    {"sharpen", [](MainWindow& f) { f.sharpen(); }},
};

enum class Step { Command, Undo, Redo };

void historyStep(benchmark::State& state, const Change& change, Step step)
{
    PhotoWindow window;
    MainWindow& form = window.form();
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        if (step != Step::Command)
            change.run(form);
        if (step == Step::Redo)
            form.undo();
        window.repaint();
        state.ResumeTiming();
        if (step == Step::Command)
            change.run(form);
        else if (step == Step::Undo)
            window.key(Qt::Key_Z, Qt::ControlModifier);
        else
            window.key(Qt::Key_Y, Qt::ControlModifier);
        window.repaint();
    }
    if (!window.errors().isEmpty())
        state.SkipWithError(window.errors().first().toLocal8Bit().constData());
}

// 20 steps of one change: the peak of all pixel stores over the picture's
// own size, and what the history keeps.
void twentySteps(benchmark::State& state, const Change& change)
{
    PhotoWindow window;
    MainWindow& form = window.form();
    const double picture = double(BenchPhoto().PixelBytes());
    double peak = 0, kept = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        PixelStore::ResetPeak();
        state.ResumeTiming();
        for (int i = 0; i < 20; ++i)
            change.run(form);
        state.PauseTiming();
        peak = double(PixelStore::PeakBytes());
        const PictureDocument& doc = form.document();
        kept = double(doc.Steps().Bytes(form.pictureView->Picture().Bitmap()));
        steps = double(doc.Steps().UndoSteps());
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_pictures"] = peak / picture;
    state.counters["history_MB"] = kept / 1e6;
    state.counters["steps_kept"] = steps;
}

const bool registered = [] {
    const struct {
        Step step;
        const char* name;
    } steps[] = {{Step::Command, "command"}, {Step::Undo, "undo"}, {Step::Redo, "redo"}};
    for (const Change& c : kChanges) {
        for (const auto& s : steps)
            benchmark::RegisterBenchmark((std::string("BM_History/") + c.name + "/" + s.name).c_str(),
                                         [&c, step = s.step](benchmark::State& st) { historyStep(st, c, step); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(4)
                ->Repetitions(3)
                ->ReportAggregatesOnly(false);
        benchmark::RegisterBenchmark((std::string("BM_HistoryTwentySteps/") + c.name).c_str(),
                                     [&c](benchmark::State& st) { twentySteps(st, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return true;
}();

} // namespace
