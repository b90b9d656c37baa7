// Images among a program's resources: bitmaps (BMP or PNG bytes) and icons (an ICO holding
// several sizes, or one PNG), as the running program or a reader of another program's
// resources takes them.
#pragma once

#include <QImage>
#include <string_view>

#include "ResourceTable.h"
#include "WinTypes.h"

class CBitmap;

namespace torvi::ui {

// The running program's own resources (read once from its executable).
const torvi::sys::ResourceTable& OwnResources();

// The bitmap `id` of the table decoded; a null image when absent or undecodable.
QImage BitmapResource(const torvi::sys::ResourceTable& table, UINT id);
// The icon `id` of the table at size x size: the image of that size, else the nearest larger
// one scaled down, else the largest scaled up. A null image when absent or undecodable.
QImage IconResource(const torvi::sys::ResourceTable& table, UINT id, int size);
// The same choice over the bytes of an ICO or PNG file.
QImage IconImage(std::string_view bytes, int size);

// Gives the bitmap the program's bitmap `id` with its size; false when there is none.
bool LoadBitmapResource(CBitmap& bitmap, UINT id);

}  // namespace torvi::ui
