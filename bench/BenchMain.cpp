// SPDX-License-Identifier: MIT
// Benchmark entry: an application object first (offscreen), since the
// engine's canvas and conversions rely on one and one benchmark opens the
// window, then Google Benchmark, then
// one line per operation with our wall time over that of its peer library
// measured in the same run.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

struct Times {
    double real = 0;
    double processCpu = 0; // 0 when the benchmark does not measure it
};

// The console report, keeping the times of every run by name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
                Times& t = times[median ? run.run_name.str() : run.benchmark_name()];
                t.real = run.GetAdjustedRealTime();
                const auto cpu = run.counters.find("process_cpu_ms");
                t.processCpu = cpu == run.counters.end() ? 0 : double(cpu->second);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

struct Pair {
    const char* label;
    const char* ours; // with "%d" for the thread count
    const char* peer;
    const char* peerName;
};

// Ours over the peer in wall time, with one and with two threads, and where
// both measured it, in CPU time of the whole process with one thread (the
// steadier figure on a busy machine); nothing for pairs not measured
// (filtered out, or the peer library missing).
void printRatios(const std::map<std::string, Times>& times)
{
    const Pair pairs[] = {
        {"resize800", "BM_Resize/width:800/threads:%d/real_time", "BM_VipsResize/800/real_time", "vips"},
        {"resize3000", "BM_Resize/width:3000/threads:%d/real_time", "BM_VipsResize/3000/real_time", "vips"},
        {"sharpen", "BM_Sharpen/threads:%d/real_time", "BM_VipsSharpen/real_time", "vips"},
        {"contrast", "BM_Contrast/threads:%d/real_time", "BM_VipsContrast/real_time", "vips"},
        {"rotateRight", "BM_Rotate/right:1/threads:%d/real_time", "BM_VipsRotate/right:1/real_time", "vips"},
        {"rotateLeft", "BM_Rotate/right:0/threads:%d/real_time", "BM_VipsRotate/right:0/real_time", "vips"},
        {"sharpen", "BM_Sharpen/threads:%d/real_time", "BM_Copy/real_time", "copy"},
        {"contrast", "BM_Contrast/threads:%d/real_time", "BM_Copy/real_time", "copy"},
        {"orient6", "BM_Orient/orientation:6/threads:%d/real_time", "BM_VipsRotate/right:1/real_time", "vips"},
        {"orient6", "BM_Orient/orientation:6/threads:%d/real_time", "BM_Rotate/right:1/threads:1/real_time", "turn"},
        {"orient2", "BM_Orient/orientation:2/threads:%d/real_time", "BM_Copy/real_time", "copy"},
        {"loadJpeg", "BM_LoadJpeg/real_time", "BM_LibjpegDecode/real_time", "libjpeg"},
        {"saveJpeg", "BM_WriteJpeg/real_time", "BM_LibjpegEncode/real_time", "libjpeg"},
        {"openToPaint", "BM_OpenToPaint/real_time", "BM_LibjpegDecode/real_time", "libjpeg decode"},
        {"savePng", "BM_WritePng/threads:%d/real_time", "BM_LibpngWrite/real_time", "libpng"},
        {"saveGif", "BM_WriteGif/threads:%d/real_time", "BM_MagickGif/real_time", "imagemagick"},
        {"saveWebp", "BM_WriteWebp/real_time", "BM_LibwebpEncode/real_time", "libwebp"},
        {"saveAvif", "BM_WriteAvif/real_time", "BM_LibavifEncode/real_time", "libavif"},
        {"titleOnPalette", "BM_TitlePalette/real_time", "BM_Title24/real_time", "24-bit"},
        {"transparentRepaint", "BM_RepaintTransparent/real_time", "BM_RepaintOpaque/real_time", "opaque"},
    };
    bool header = false;
    for (const Pair& p : pairs) {
        const auto peer = times.find(p.peer);
        if (peer == times.end() || peer->second.real <= 0)
            continue;
        std::string line = std::string(p.label) + ": mervane/" + p.peerName + " =";
        bool any = false;
        for (int threads : {1, 2}) {
            char name[160];
            std::snprintf(name, sizeof name, p.ours, threads);
            const auto ours = times.find(name);
            if (ours == times.end())
                continue;
            char part[64];
            std::snprintf(part, sizeof part, "%s %.2f (%d thread%s)", any ? "," : "",
                          ours->second.real / peer->second.real, threads, threads == 1 ? "" : "s");
            line += part;
            if (threads == 1 && ours->second.processCpu > 0 && peer->second.processCpu > 0) {
                std::snprintf(part, sizeof part, " [cpu %.2f]", ours->second.processCpu / peer->second.processCpu);
                line += part;
            }
            any = true;
            if (!std::strstr(p.ours, "%d"))
                break; // not measured by thread count
        }
        if (!any)
            continue;
        if (!header)
            std::printf("\nWall time ratios, this run:\n");
        header = true;
        std::printf("%s\n", line.c_str());
    }
}

// The window's commands: the time from the handler's call to the repainted
// view over the routine's own time, and what the window adds in
// milliseconds (the aim: at most 1.3 x the routine + 40 ms).
void printWindowRatios(const std::map<std::string, Times>& times)
{
    const std::string window = "BM_WindowCommand/", routine = "BM_CommandRoutine/";
    bool header = false;
    for (const auto& [name, t] : times) {
        if (name.rfind(window, 0) != 0)
            continue;
        const std::string rest = name.substr(window.size()); // "command/iterations:.../real_time"
        const std::string command = rest.substr(0, rest.find('/'));
        const auto peer = times.find(routine + rest);
        if (peer == times.end() || peer->second.real <= 0)
            continue;
        if (!header)
            std::printf("\nWindow commands, handler to repainted view over the routine:\n");
        header = true;
        const double extra = t.real - peer->second.real; // both in milliseconds
        std::printf("%s: window/routine = %.2f (%+.0f ms; aim %s)\n", command.c_str(), t.real / peer->second.real,
                    extra, t.real <= 1.3 * peer->second.real + 40 ? "met" : "missed");
    }
}

// Undo and redo from the key press to the repainted view over the command
// they take back (the aim: no slower).
void printHistoryRatios(const std::map<std::string, Times>& times)
{
    const std::string prefix = "BM_History/";
    bool header = false;
    for (const char* change : {"turn", "sharpen"}) {
        const auto find = [&](const char* step) {
            for (const auto& [name, t] : times)
                if (name.rfind(prefix + change + "/" + step + "/", 0) == 0)
                    return t.real;
            return 0.0;
        };
        const double command = find("command");
        if (command <= 0)
            continue;
        for (const char* step : {"undo", "redo"}) {
            const double time = find(step);
            if (time <= 0)
                continue;
            if (!header)
                std::printf("\nUndo and redo, key press to repainted view, over the command:\n");
            header = true;
            std::printf("%s %s: %s/command = %.2f (%.1f / %.1f ms; aim %s)\n", change, step, step, time / command, time,
                        command, time <= command ? "met" : "missed");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.times);
    printWindowRatios(reporter.times);
    printHistoryRatios(reporter.times);
    benchmark::Shutdown();
    return 0;
}
