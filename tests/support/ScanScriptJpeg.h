// SPDX-License-Identifier: MIT
// Progressive JPEGs of many scans, made by libjpeg from a scan script of
// our own: one DC scan of the three components, then every AC coefficient
// of every component in its own scan and refined by successive
// approximation as often as asked.
#pragma once

#include <cstdlib>
#include <functional>
#include <vector>

#include <QByteArray>

#include <jpeglib.h>

// The script: coefficient `index` (0 to 188, component by component) gets
// 1 + refinements(index) scans.
inline std::vector<jpeg_scan_info> RefinementScans(const std::function<int(int index)>& refinements)
{
    std::vector<jpeg_scan_info> script;
    script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    int index = 0;
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < DCTSIZE2; ++k, ++index) {
            const int n = refinements(index);
            script.push_back({1, {c, 0, 0, 0}, k, k, 0, n});
            for (int ah = n; ah > 0; --ah)
                script.push_back({1, {c, 0, 0, 0}, k, k, ah, ah - 1});
        }
    return script;
}

// A colour JPEG of width x height coded with the script (arithmetic coding
// when asked); fill(y, row) gives each row's RGB samples.
inline QByteArray ScriptedJpeg(int width, int height, std::vector<jpeg_scan_info> script, bool arithmetic,
                               const std::function<void(int y, unsigned char* row)>& fill)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(int(cinfo.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}
