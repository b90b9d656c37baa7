/*
 * Keeps equally sized pictures in a vector whose positions are the image indexes. A list is set up
 * once, either empty and then filled by Add, or cut from a strip; created_ is never reset, so a
 * second set-up fails. Images are not removed, so an index stays valid.
 */
#include "CImageList.h"

#include <QImage>
#include <QPainter>

#include "ResourceImages.h"

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, COLORREF background) {
  if (created_ || cx <= 0 || cy <= 0) return FALSE;
  created_ = true;
  size_ = CSize(cx, cy);
  background_ = background;
  return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask) {
  return CreateFromStrip(torvi::ui::BitmapResource(torvi::ui::OwnResources(), bitmapId), cx, mask);
}

BOOL CImageList::CreateFromStrip(const QImage& strip, int cx, COLORREF mask) {
  if (created_ || cx <= 0 || strip.isNull() || strip.width() < cx) return FALSE;
  const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
  // COLORREF and QRgb order their channels differently, so the key is rebuilt channel by channel.
  const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
  created_ = true;
  size_ = CSize(cx, strip.height());
  background_ = mask;
  // Only whole images are cut: a strip 70 wide with cx 16 gives images at 0, 16, 32 and 48, and
  // the last 6 columns are dropped.
  for (int left = 0; left + cx <= argb.width(); left += cx) {
    auto image = std::make_unique<QImage>(argb.copy(left, 0, cx, argb.height()));
    for (int y = 0; y < image->height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
      for (int x = 0; x < cx; ++x)
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    images_.push_back(std::move(image));
  }
  return TRUE;
}

int CImageList::Add(const torvi::ui::IconPicture& icon) {
  if (!created_ || icon.IsNull()) return -1;
  auto image = std::make_unique<QImage>(size_.cx, size_.cy, QImage::Format_RGB32);
  image->fill(QColor(GetRValue(background_), GetGValue(background_), GetBValue(background_)));
  {
    // The inner block ends the painter before the image is stored.
    QPainter painter(image.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, size_.cx, size_.cy), icon.Image());
  }
  images_.push_back(std::move(image));
  return static_cast<int>(images_.size()) - 1;
}

int CImageList::GetImageCount() const { return static_cast<int>(images_.size()); }

const QImage& CImageList::GetImage(int index) const {
  // A static null image gives the returned reference something lasting to refer to.
  static const QImage null;
  if (index < 0 || index >= static_cast<int>(images_.size())) return null;
  return *images_[static_cast<std::size_t>(index)];
}
