// The readers of every picture family. Each takes the whole file in memory
// and either returns a graphic or throws an Exception with a clear text;
// none of them reads outside the buffer or allocates before checking the
// size against the picture limit.
#pragma once

#include "../PictureFormats.h"

std::unique_ptr<TGraphic> LoadBmp(ByteView data, const QString& fileName);
std::unique_ptr<TGraphic> LoadJpeg(ByteView data, const QString& fileName);
std::unique_ptr<TGraphic> LoadPng(ByteView data, const QString& fileName);
std::unique_ptr<TGraphic> LoadGif(ByteView data, const QString& fileName);
std::unique_ptr<TGraphic> LoadIcon(ByteView data, const QString& fileName);

// Each further family has its own header beside this one.
