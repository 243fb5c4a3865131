// SPDX-License-Identifier: MIT
// The signatures that tell a format by the first bytes of its file. The
// format descriptors (PictureFormats.h) name them, and the registry asks
// them when the reader of a file's extension refuses the file: a PNG saved
// as ".jpg" still opens. Only magic numbers long or distinctive enough not
// to occur by chance at the start of another format's file are here.
#pragma once

#include "platform/ByteView.h"

bool StartsLikeBmp(ByteView data);
bool StartsLikeJpeg(ByteView data);
bool StartsLikePng(ByteView data);
bool StartsLikeGif(ByteView data);
bool StartsLikeTiff(ByteView data);
bool StartsLikePhotoshop(ByteView data);
bool StartsLikePaintShopPro(ByteView data);
bool StartsLikeSgi(ByteView data);
bool StartsLikeIcon(ByteView data);
bool StartsLikeWebp(ByteView data);
bool StartsLikeAvif(ByteView data);
bool StartsLikeHeif(ByteView data);
bool StartsLikeJxl(ByteView data);
bool StartsLikePnm(ByteView data);
