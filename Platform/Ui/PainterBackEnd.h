// The back ends that draw through QPainter: 32-bit images (memory contexts, a view's backing
// image), where Windows raster operations map onto Qt's raster composition modes, and vector
// devices (printer, PDF, SVG), where they fall back to an equivalent picture.
#pragma once

#include <memory>

#include "DrawingBackEnd.h"

class QImage;
class QPainter;
class QPaintDevice;
class QRegion;

namespace torvi::ui {

// A window's context over its backing image; updateRegion (device pixels, may be null) is what
// a paint context answers RectVisible from.
std::unique_ptr<DrawingBackEnd> MakeWindowBackEnd(QImage* image, const QRegion* updateRegion);
// A context over a device that an outside painter draws on (printer, SVG generator); the
// painter stays owned by the caller. For a print preview (shown scaled down), thin lines are
// drawn at least one screen pixel wide.
std::unique_ptr<DrawingBackEnd> MakeDeviceBackEnd(QPainter* painter, QPaintDevice* device, int technology, int dpi,
                                                  CSize size, bool preview = false);

// The Qt family that stands in for a face name the suite uses.
const char* FamilyForFace(const std::string& face);

}  // namespace torvi::ui
