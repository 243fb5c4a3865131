// SPDX-License-Identifier: MIT
// Autodesk Animator pictures (cel, pic): the 256-colour picture with its
// palette, from the original Animator header or from an Animator Pro cel,
// which is a one-frame FLIC animation.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a pf8bit TBitmap. Files of other programs that share the
// extensions (Softimage pictures and the like) are refused.
std::unique_ptr<TGraphic> LoadAutodesk(ByteView data, const QString& fileName);
