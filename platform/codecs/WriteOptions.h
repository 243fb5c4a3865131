// What a writer may be told beyond the pixels: the quality of a lossy
// encoding and a colour profile to embed. Writers that take neither ignore
// them.
#pragma once

#include <QByteArray>

struct WriteOptions {
    // 1 (smallest file) to 100 (best picture); 0: the format's default.
    int quality = 0;
    // An ICC profile to embed as it is; empty: none.
    QByteArray icc;
};

// The quality every lossy writer uses when none is given.
constexpr int kDefaultQuality = 80;
