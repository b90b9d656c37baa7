#include "ClipboardPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "BitmapImage.h"
#include "Cp1252.h"
#include "PainterBackEnd.h"

ClipboardPicture::ClipboardPicture(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}

BOOL ClipboardPicture::Draw(const std::function<void(CDC*)>& draw) {
  if (width_ <= 0 || height_ <= 0) return FALSE;
  QBuffer svgBuffer;
  svgBuffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svgBuffer);
  generator.setSize(QSize(width_, height_));
  generator.setViewBox(QRect(0, 0, width_, height_));
  generator.setResolution(dpi_);
  {
    QPainter painter;
    if (!painter.begin(&generator)) return FALSE;
    CDC dc(torvi::ui::MakeDeviceBackEnd(&painter, &generator, DT_METAFILE, dpi_, CSize(width_, height_)));
    draw(&dc);
    dc.DeleteDC();
    painter.end();
  }
  svg_.assign(svgBuffer.data().constData(), static_cast<size_t>(svgBuffer.data().size()));

  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&screen, width_, height_)) return FALSE;
  CBitmap* old = screen.SelectObject(&bitmap);
  draw(&screen);
  screen.SelectObject(old);
  QBuffer pngBuffer;
  pngBuffer.open(QIODevice::WriteOnly);
  bitmap.Image()->image.save(&pngBuffer, "PNG");
  png_.assign(pngBuffer.data().constData(), static_cast<size_t>(pngBuffer.data().size()));
  return TRUE;
}

BOOL ClipboardPicture::Put(const std::string& text) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr || svg_.empty()) return FALSE;
  auto* data = new QMimeData;
  data->setData("image/svg+xml", QByteArray(svg_.data(), static_cast<qsizetype>(svg_.size())));
  data->setData("image/png", QByteArray(png_.data(), static_cast<qsizetype>(png_.size())));
  QImage image;
  image.loadFromData(QByteArray(png_.data(), static_cast<qsizetype>(png_.size())), "PNG");
  data->setImageData(image);
  if (!text.empty()) data->setText(QString::fromStdString(torvi::Cp1252ToUtf8(text)));
  clipboard->setMimeData(data);
  return TRUE;
}
