#include "CImageList.h"

#include <QImage>
#include <QPainter>

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, COLORREF background) {
  if (created_ || cx <= 0 || cy <= 0) return FALSE;
  created_ = true;
  size_ = CSize(cx, cy);
  background_ = background;
  return TRUE;
}

int CImageList::Add(const torvi::ui::IconPicture& icon) {
  if (!created_ || icon.IsNull()) return -1;
  auto image = std::make_unique<QImage>(size_.cx, size_.cy, QImage::Format_RGB32);
  image->fill(QColor(GetRValue(background_), GetGValue(background_), GetBValue(background_)));
  {
    QPainter painter(image.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, size_.cx, size_.cy), icon.Image());
  }
  images_.push_back(std::move(image));
  return static_cast<int>(images_.size()) - 1;
}

int CImageList::GetImageCount() const { return static_cast<int>(images_.size()); }

const QImage& CImageList::GetImage(int index) const {
  static const QImage null;
  if (index < 0 || index >= static_cast<int>(images_.size())) return null;
  return *images_[static_cast<std::size_t>(index)];
}
