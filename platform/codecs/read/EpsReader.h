// SPDX-License-Identifier: MIT
// Encapsulated PostScript (eps): the picture shown is the preview that DOS
// EPS files carry beside their PostScript; nothing is rendered.
#pragma once

#include "platform/codecs/Codec.h"

// The TIFF preview as the TIFF reader delivers it (a TBitmap), or, when the
// file has only a Windows metafile preview, that metafile (a TMetafile,
// played at its own size). Files without a preview (plain PostScript, or a
// DOS header naming neither) are refused.
std::unique_ptr<TGraphic> LoadEps(ByteView data, const QString& fileName);
