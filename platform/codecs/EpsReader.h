// Encapsulated PostScript (eps): the picture shown is the TIFF preview that
// DOS EPS files carry beside their PostScript; nothing is rendered.
#pragma once

#include "../PictureFormats.h"

// The preview as the TIFF reader delivers it; files without a TIFF preview
// (plain PostScript, or a metafile preview) are refused.
std::unique_ptr<TGraphic> LoadEps(ByteView data, const QString& fileName);
