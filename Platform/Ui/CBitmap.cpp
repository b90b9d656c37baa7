/*
 * Gives a bitmap its image, from a device context's back end, from a resource or as a plain
 * raster. CreateCompatibleBitmap and LoadBitmap drop the old image first, so a failure leaves the
 * bitmap not created. The two attach functions complete the new image before handing it over, so
 * when they fail they change nothing themselves.
 */
#include "CBitmap.h"

#include "BitmapImage.h"
#include "CDC.h"
#include "DrawingBackEnd.h"
#include "ResourceImages.h"

CBitmap::CBitmap() : CGdiObject(Kind::Bitmap) {}
CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height) {
  image_.reset();
  if (pDC != nullptr && pDC->BackEnd() != nullptr)
    return pDC->BackEnd()->MakeCompatibleBitmap(*this, width, height) ? TRUE : FALSE;
  return torvi::ui::AttachRasterImage(*this, width, height) ? TRUE : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  image_.reset();
  return torvi::ui::LoadBitmapResource(*this, id) ? TRUE : FALSE;
}

CSize CBitmap::GetSize() const { return image_ ? image_->size : CSize(); }

void CBitmap::DeleteObject() { image_.reset(); }

void CBitmap::Attach(std::unique_ptr<torvi::ui::BitmapImage> image) { image_ = std::move(image); }

namespace torvi::ui {

bool AttachRasterImage(CBitmap& bitmap, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  auto image = std::make_unique<BitmapImage>();
  image->image = QImage(width, height, QImage::Format_RGB32);
  // QImage reports a failed allocation by being null.
  if (image->image.isNull()) return false;
  image->image.fill(Qt::white);
  // 96 dots per inch, the screen resolution fonts are sized for.
  image->image.setDotsPerMeterX(3780);
  // 96 / 0.0254 m is 3779.5 dots per metre, rounded to 3780.
  image->image.setDotsPerMeterY(3780);
  image->size = CSize(width, height);
  bitmap.Attach(std::move(image));
  return true;
}

bool AttachSizeOnlyImage(CBitmap& bitmap, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  auto image = std::make_unique<BitmapImage>();
  // The QImage stays null here; code that wants pixels must test isNull, as CButton::SetBitmap
  // does.
  image->size = CSize(width, height);
  bitmap.Attach(std::move(image));
  return true;
}

}  // namespace torvi::ui
