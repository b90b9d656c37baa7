#include "ResourceImages.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BitmapImage.h"
#include "CBitmap.h"
#include "Process.h"

namespace torvi::ui {
namespace {

QByteArray Bytes(std::string_view bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// Every image the file holds (an ICO holds one per size).
std::vector<QImage> Images(std::string_view bytes) {
  std::vector<QImage> images;
  QByteArray data = Bytes(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  do {
    QImage image = reader.read();
    if (!image.isNull()) images.push_back(std::move(image));
  } while (reader.jumpToNextImage());
  return images;
}

}  // namespace

const torvi::sys::ResourceTable& OwnResources() {
  static const auto* table = [] {
    auto* own = new torvi::sys::ResourceTable;
    own->ReadFromFile(torvi::sys::ModulePath());
    return own;
  }();
  return *table;
}

QImage BitmapResource(const torvi::sys::ResourceTable& table, UINT id) {
  const auto* entry = table.Find(torvi::sys::ResourceTable::kBitmap, std::to_string(id));
  if (entry == nullptr) return QImage();
  return QImage::fromData(Bytes(entry->data));
}

QImage IconImage(std::string_view bytes, int size) {
  if (size <= 0) return QImage();
  const std::vector<QImage> images = Images(bytes);
  auto side = [](const QImage& image) { return std::max(image.width(), image.height()); };
  const QImage* larger = nullptr;   // the smallest above the size: scaled down, it stays sharp
  const QImage* largest = nullptr;
  for (const QImage& image : images) {
    if (side(image) == size) return image;
    if (side(image) > size && (larger == nullptr || side(image) < side(*larger))) larger = &image;
    if (largest == nullptr || side(image) > side(*largest)) largest = &image;
  }
  const QImage* chosen = larger ? larger : largest;
  return chosen ? chosen->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation) : QImage();
}

QImage IconResource(const torvi::sys::ResourceTable& table, UINT id, int size) {
  const auto* entry = table.Find(torvi::sys::ResourceTable::kIcon, std::to_string(id));
  return entry ? IconImage(entry->data, size) : QImage();
}

bool LoadBitmapResource(CBitmap& bitmap, UINT id) {
  QImage decoded = BitmapResource(OwnResources(), id);
  if (decoded.isNull()) return false;
  auto image = std::make_unique<BitmapImage>();
  image->image = decoded.convertToFormat(QImage::Format_RGB32);
  image->size = CSize(decoded.width(), decoded.height());
  bitmap.Attach(std::move(image));
  return true;
}

}  // namespace torvi::ui
