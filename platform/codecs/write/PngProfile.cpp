// SPDX-License-Identifier: MIT
// The iCCP chunk: a name, compression method 0 and the zlib-compressed
// profile. It must come before PLTE and IDAT.
#include <cstring>
#include <vector>

#include <zlib.h>

#include <QCoreApplication>

#include "platform/Types.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

void WritePngProfileChunk(OutputFile& out, const QByteArray& icc)
{
    if (icc.isEmpty())
        return;
    static const char kName[] = "ICC profile"; // with its NUL, then the method byte
    uLongf packed = compressBound(uLong(icc.size()));
    std::vector<uint8_t> chunk(8 + sizeof kName + 1 + packed + 4);
    std::memcpy(chunk.data() + 4, "iCCP", 4);
    std::memcpy(chunk.data() + 8, kName, sizeof kName);
    chunk[8 + sizeof kName] = 0;
    uint8_t* data = chunk.data() + 8 + sizeof kName + 1;
    if (compress2(data, &packed, reinterpret_cast<const Bytef*>(icc.constData()), uLong(icc.size()), 9) != Z_OK)
        throw Exception(QCoreApplication::translate("PngProfile", "PNG error: the colour profile cannot be compressed"));
    const std::size_t length = sizeof kName + 1 + packed;
    WriteU32BE(chunk.data(), uint32_t(length));
    WriteU32BE(chunk.data() + 8 + length, uint32_t(crc32(0, chunk.data() + 4, uInt(4 + length))));
    out.Write(chunk.data(), 8 + length + 4);
}
