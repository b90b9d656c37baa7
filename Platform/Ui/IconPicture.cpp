/*
 * Keeps an icon as one shared, unchanging image, and makes it from resource bytes, from the
 * program's own resources, as a transparent square or by scaling another. Pictures with content
 * pass through the private constructor, which brings them to ARGB32. A null picture holds no image
 * pointer at all.
 */
#include "IconPicture.h"

#include <QImage>

#include "ResourceImages.h"

namespace torvi::ui {

namespace {

// Static, so that Image can return a reference that outlives the call.
const QImage& NullImage() {
  static const QImage null;
  return null;
}

}  // namespace

IconPicture::IconPicture() = default;
IconPicture::~IconPicture() = default;
IconPicture::IconPicture(const IconPicture&) = default;
IconPicture& IconPicture::operator=(const IconPicture&) = default;

IconPicture::IconPicture(const QImage& image) {
  if (!image.isNull()) image_ = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_ARGB32));
}

// fit chooses the image, size sets the result: with fit 32 and size 48, the image chosen for 32 is
// stretched to 48 x 48.
IconPicture IconPicture::FromResource(std::string_view bytes, int fit, int size) {
  if (size <= 0) return IconPicture();
  const QImage best = IconImage(bytes, fit);
  if (best.isNull()) return IconPicture();
  return IconPicture(best.size() == QSize(size, size)
                         ? best
                         : best.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

IconPicture IconPicture::FromOwnResource(UINT id, int size) {
  return IconPicture(IconResource(OwnResources(), id, size));
}

IconPicture IconPicture::Blank(int size) {
  if (size <= 0) return IconPicture();
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return IconPicture(image);
}

IconPicture IconPicture::Scaled(int size) const {
  if (IsNull() || size <= 0) return IconPicture();
  // At the same size the copy shares the image and nothing is resampled.
  if (image_->width() == size && image_->height() == size) return *this;
  return IconPicture(image_->scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool IconPicture::IsNull() const { return !image_; }

CSize IconPicture::GetSize() const { return image_ ? CSize(image_->width(), image_->height()) : CSize(0, 0); }

bool IconPicture::IsBlank() const {
  if (!image_) return true;
  for (int y = 0; y < image_->height(); ++y) {
    // Reading the row as QRgb relies on the constructor's conversion to ARGB32.
    const auto* line = reinterpret_cast<const QRgb*>(image_->constScanLine(y));
    for (int x = 0; x < image_->width(); ++x) {
      if (qAlpha(line[x]) != 0) return false;
    }
  }
  return true;
}

const QImage& IconPicture::Image() const { return image_ ? *image_ : NullImage(); }

}  // namespace torvi::ui
