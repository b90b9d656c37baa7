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

// The format of an image file from its first bytes (the formats resources hold), so that reading
// it does not load every image plugin to ask each whether it knows the file.
const char* FormatOf(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (bytes.substr(0, 2) == "BM") return "bmp";
  if (bytes.substr(0, 4) == std::string_view("\0\0\1\0", 4)) return "ico";
  return nullptr;  // left to the plugins
}

// Every image the file holds (an ICO holds one per size).
std::vector<QImage> Images(std::string_view bytes) {
  std::vector<QImage> images;
  QByteArray data = Bytes(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  const char* format = FormatOf(bytes);
  QImageReader reader(&buffer, format);
  // A known format is read by its own reader; only an unknown one is shown to every plugin.
  reader.setAutoDetectImageFormat(format == nullptr);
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
  const std::vector<QImage> images = Images(entry->data);
  return images.empty() ? QImage() : images.front();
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
