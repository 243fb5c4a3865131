#include "Writers.h"

#include "../Bitmap.h"
#include "../FileNames.h"

bool WritePictureFile(const TBitmap& bitmap, const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    if (ext == QLatin1String(".bmp")) {
        bitmap.SaveToFile(fileName);
        return true;
    }
    return false;
}
