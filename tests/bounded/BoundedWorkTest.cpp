// SPDX-License-Identifier: MIT
// Hostile inputs of a few bytes or kilobytes, run through mervane-convert as a
// process: each must end (converted or refused) within a generous bound of
// time and peak memory, so that one small file never takes down a batch
// task. The files are made here; each bound holds well above what the
// honest picture needs and well below what the file once cost.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jxl/encode.h>
#include <webp/encode.h>

#include "ScanScriptJpeg.h"
#include "platform/Bitmap.h"
#include "platform/Writers.h"

namespace {

struct Cost {
    int exitCode = -1; // -1: killed at the time limit or by a signal
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the tool with the arguments, killed after `limit` seconds, under
// /usr/bin/time: its report of the child's peak resident memory is the
// tool's own (a child forked from this large test process would count the
// test's pages as well).
Cost runMeasured(const std::vector<std::string>& args, double limit, const QString& work)
{
    const std::string report = (work + QStringLiteral("/time.txt")).toStdString();
    std::vector<std::string> all = {"/usr/bin/time", "-f", "%e %M", "-o", report, CONVERT_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        setpgid(0, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Cost cost;
    int status = 0;
    bool killed = false;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (!killed && double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 > limit) {
            kill(-pid, SIGKILL);
            killed = true;
        }
        usleep(5000);
    }
    FILE* f = std::fopen(report.c_str(), "r");
    long kib = 0;
    // A killed run's report is missing or says so first; the last line counts.
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        std::sscanf(line, "%lf %ld", &cost.seconds, &kib);
    if (f)
        std::fclose(f);
    cost.peakMiB = double(kib) / 1024.0;
    if (killed)
        cost.seconds = limit;
    cost.exitCode = WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
    return cost;
}

bool save(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A flat grey progressive JPEG, arithmetic-coded, of `scans` scans: one DC
// scan and successive-approximation refinements of every AC coefficient of
// the three components, as many as make up the count (at most 1 + 189 x 14).
QByteArray manyScansJpeg(int width, int height, int scans)
{
    // Each of the 189 coefficients gets `base` scans, the first `extra` one more.
    const int base = (scans - 1) / 189, extra = (scans - 1) % 189;
    return ScriptedJpeg(width, height, RefinementScans([&](int index) { return base - 1 + (index < extra ? 1 : 0); }),
                        true, [&](int, unsigned char* row) { std::memset(row, 128, std::size_t(width) * 3); });
}

// An AVIF of a small picture whose every `ispe` box claims 16384 x 16384.
QByteArray inflatedAvif(const QString& work)
{
    TBitmap small;
    small.Allocate(257, 193, TPixelFormat::pf24bit);
    for (int y = 0; y < small.Height(); ++y)
        std::memset(small.ScanLine(y), y, std::size_t(small.Width()) * 3);
    const QString name = work + QStringLiteral("/honest.avif");
    WritePictureFile(small, name);
    QByteArray bytes;
    QFile f(name);
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        // type, version and flags, then width and height (big-endian).
        const char claim[] = {0, 0, 0x40, 0, 0, 0, 0x40, 0};
        bytes.replace(at + 8, 8, claim, 8);
    }
    return bytes;
}

// A JPEG XL still picture drawn as `layers` zero-duration layers of
// side x side pixels: all of them make up the first frame.
QByteArray layeredJxl(int side, int layers)
{
    JxlEncoder* enc = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(side);
    info.ysize = uint32_t(side);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.uses_original_profile = JXL_TRUE;
    info.have_animation = JXL_TRUE;
    info.animation.tps_numerator = 100;
    info.animation.tps_denominator = 1;
    JxlEncoderSetBasicInfo(enc, &info);
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    JxlEncoderSetColorEncoding(enc, &colour);
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1);
    const JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> pixels(std::size_t(side) * side * 3);
    // Taken out after each frame: the encoder would keep them all otherwise.
    QByteArray bytes(1 << 16, Qt::Uninitialized);
    std::size_t used = 0;
    auto drain = [&] {
        for (;;) {
            uint8_t* next = reinterpret_cast<uint8_t*>(bytes.data()) + used;
            std::size_t room = std::size_t(bytes.size()) - used;
            const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &room);
            used = std::size_t(next - reinterpret_cast<uint8_t*>(bytes.data()));
            if (status != JXL_ENC_NEED_MORE_OUTPUT)
                break;
            bytes.resize(bytes.size() * 2);
        }
    };
    for (int i = 0; i < layers; ++i) {
        JxlFrameHeader header;
        JxlEncoderInitFrameHeader(&header);
        header.duration = i + 1 == layers ? 1 : 0;
        JxlEncoderSetFrameHeader(settings, &header);
        std::memset(pixels.data(), i & 0xFF, pixels.size());
        JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size());
        if (i + 1 == layers)
            JxlEncoderCloseInput(enc);
        drain();
    }
    JxlEncoderDestroy(enc);
    bytes.resize(qsizetype(used));
    return bytes;
}

// An animated WebP of one lossless frame on a 16383 x 16383 canvas, in a
// few dozen bytes: a flat picture's entropy codes have one symbol each and
// take no bits per pixel, so the frame's size can be raised in its header.
QByteArray hugeAnimatedWebp()
{
    const uint8_t pixel[4] = {10, 20, 30, 255};
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    config.exact = 1;
    config.method = 0;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = 1;
    picture.height = 1;
    WebPPictureImportRGBA(&picture, pixel, 4);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    const QByteArray still(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size));
    WebPMemoryWriterClear(&writer);
    // RIFF, size, WEBP, then the VP8L chunk.
    const qsizetype at = still.indexOf("VP8L");
    if (at < 0)
        return {};
    QByteArray vp8l = still.mid(at + 8, qsizetype(uint8_t(still[at + 4]) | uint8_t(still[at + 5]) << 8));
    // Signature byte, then 14 bits of width - 1, 14 of height - 1, alpha, version.
    uint32_t bits = uint8_t(vp8l[1]) | uint8_t(vp8l[2]) << 8 | uint8_t(vp8l[3]) << 16 | uint32_t(uint8_t(vp8l[4])) << 24;
    bits = (bits & ~0x0FFFFFFFu) | 16382u | 16382u << 14;
    for (int i = 0; i < 4; ++i)
        vp8l[1 + i] = char(bits >> (8 * i));
    auto le = [](uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += char(v >> (8 * i));
        return b;
    };
    auto chunk = [&](const char* tag, const QByteArray& body) {
        QByteArray c = QByteArray(tag, 4) + le(uint32_t(body.size()), 4) + body;
        if (body.size() & 1)
            c += char(0);
        return c;
    };
    const QByteArray vp8x = le(0x12, 1) + le(0, 3) + le(16382, 3) + le(16382, 3); // animation and alpha
    const QByteArray anim = le(0, 4) + le(0, 2);
    const QByteArray anmf = le(0, 3) + le(0, 3) + le(16382, 3) + le(16382, 3) + le(100, 3) + le(0, 1) +
                            chunk("VP8L", vp8l);
    const QByteArray body = QByteArray("WEBP") + chunk("VP8X", vp8x) + chunk("ANIM", anim) + chunk("ANMF", anmf);
    return QByteArray("RIFF") + le(uint32_t(body.size()), 4) + body;
}

struct Hostile {
    const char* what;
    QString file;
    std::vector<std::string> options;
    bool refused;   // a bad input (exit 1) rather than converted
    double seconds; // bounds
    double mebibytes;
};

} // namespace

TEST(BoundedWork, HostileInputsEndWithinTimeAndMemory)
{
    QTemporaryDir dir;
    const QString work = dir.path();
    auto path = [&](const char* name) { return work + QLatin1Char('/') + QLatin1String(name); };

    // A JPEG followed by a hole up to 4 GB.
    TBitmap photo;
    photo.Allocate(320, 240, TPixelFormat::pf24bit);
    for (int y = 0; y < photo.Height(); ++y)
        std::memset(photo.ScanLine(y), y, std::size_t(photo.Width()) * 3);
    WritePictureFile(photo, path("sparse.jpg"));
    ASSERT_EQ(::truncate(path("sparse.jpg").toLocal8Bit().constData(), off_t(4) << 30), 0);

    ASSERT_TRUE(save(path("scans1000.jpg"), manyScansJpeg(2000, 1500, 1000)));
    ASSERT_TRUE(save(path("scans1000big.jpg"), manyScansJpeg(6000, 4000, 1000)));
    ASSERT_TRUE(save(path("scans1001.jpg"), manyScansJpeg(640, 480, 1001)));
    ASSERT_TRUE(save(path("ispe.avif"), inflatedAvif(work)));
    ASSERT_TRUE(save(path("layers.jxl"), layeredJxl(256, 300)));
    ASSERT_TRUE(save(path("fewlayers.jxl"), layeredJxl(256, 40)));
    ASSERT_TRUE(save(path("canvas.webp"), hugeAnimatedWebp()));

    const std::string out = path("out").toStdString();
    ::mkdir(out.c_str(), 0755);
    const std::vector<Hostile> cases = {
        {"sparse 4 GB JPEG", path("sparse.jpg"), {}, true, 5, 300},
        {"1000 scans, 3 megapixels", path("scans1000.jpg"), {}, false, 30, 400},
        {"1000 scans, 3 megapixels, turned", path("scans1000.jpg"), {"--rotate", "right"}, false, 30, 400},
        {"1000 scans, 24 megapixels", path("scans1000big.jpg"), {}, true, 5, 300},
        {"1001 scans", path("scans1001.jpg"), {"--rotate", "right"}, true, 5, 300},
        {"AVIF claiming 16384 x 16384", path("ispe.avif"), {}, true, 5, 400},
        {"JPEG XL of 300 layers", path("layers.jxl"), {}, true, 5, 300},
        {"JPEG XL of 40 layers", path("fewlayers.jxl"), {}, false, 10, 300},
        // Honest but large: one canvas of 16383 x 16383 RGBA is 1 GiB, and
        // libwebp's lossless decoder keeps one frame-sized buffer of its own.
        {"animated WebP, 16383 x 16383 canvas", path("canvas.webp"), {"--resize", "64"}, false, 30, 2400},
    };
    for (const Hostile& c : cases) {
        ASSERT_GT(QFileInfo(c.file).size(), 0) << c.what;
        std::vector<std::string> args = c.options;
        args.push_back("-o");
        args.push_back(out);
        args.push_back("--overwrite");
        args.push_back(c.file.toStdString());
        const Cost cost = runMeasured(args, c.seconds * 3, work);
        std::printf("%-40s %8lld bytes  exit %d  %6.2f s  %7.1f MiB\n", c.what,
                    static_cast<long long>(QFileInfo(c.file).size()), cost.exitCode, cost.seconds, cost.peakMiB);
        EXPECT_EQ(cost.exitCode, c.refused ? 1 : 0) << c.what;
        EXPECT_LT(cost.seconds, c.seconds) << c.what;
        EXPECT_LT(cost.peakMiB, c.mebibytes) << c.what;
    }
}
