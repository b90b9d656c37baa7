/*
 * Renders one picture as SVG and as PNG by running the caller's drawing function against two
 * contexts, then offers both, with optional text, on the system clipboard. SetDescription has to
 * come before Draw, which writes the title and description into the SVG. Put comes last and hands
 * over the bytes that Draw stored.
 */
#include "ClipboardPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>

#include "BitmapImage.h"
#include "Cp1252.h"
#include "PainterBackEnd.h"

ClipboardPicture::ClipboardPicture(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}

// The function draw runs twice, so it must give the same picture both times. A failed vector pass
// skips the bitmap.
BOOL ClipboardPicture::Draw(const std::function<void(CDC*)>& draw) {
  return DrawVector(width_, height_, dpi_, draw) && DrawBitmap(width_, height_, draw) ? TRUE : FALSE;
}

void ClipboardPicture::SetDescription(const std::string& title, const std::string& description) {
  title_ = title;
  description_ = description;
}

BOOL ClipboardPicture::DrawVector(int width, int height, int dpi, const std::function<void(CDC*)>& draw) {
  if (width <= 0 || height <= 0 || dpi <= 0) return FALSE;
  QBuffer svgBuffer;
  svgBuffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svgBuffer);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setResolution(dpi);
  if (!title_.empty()) generator.setTitle(QString::fromStdString(torvi::Cp1252ToUtf8(title_)));
  if (!description_.empty()) generator.setDescription(QString::fromStdString(torvi::Cp1252ToUtf8(description_)));
  {
    QPainter painter;
    if (!painter.begin(&generator)) return FALSE;
    CDC dc(torvi::ui::MakeDeviceBackEnd(&painter, &generator, DT_METAFILE, dpi, CSize(width, height)));
    draw(&dc);
    // The SVG is complete in the buffer only once the painter has ended, and the context must let
    // go of the painter first.
    dc.DeleteDC();
    painter.end();
  }
  svg_.assign(svgBuffer.data().constData(), static_cast<size_t>(svgBuffer.data().size()));
  return TRUE;
}

BOOL ClipboardPicture::DrawBitmap(int width, int height, const std::function<void(CDC*)>& draw) {
  if (width <= 0 || height <= 0) return FALSE;
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&screen, width, height)) return FALSE;
  CBitmap* old = screen.SelectObject(&bitmap);
  draw(&screen);
  // The bitmap is taken out of the context before it is read and before both go out of scope.
  screen.SelectObject(old);
  QBuffer pngBuffer;
  pngBuffer.open(QIODevice::WriteOnly);
  bitmap.Image()->image.save(&pngBuffer, "PNG");
  png_.assign(pngBuffer.data().constData(), static_cast<size_t>(pngBuffer.data().size()));
  return TRUE;
}

BOOL ClipboardPicture::Put(const std::string& text) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr || (svg_.empty() && png_.empty() && text.empty())) return FALSE;
  // The clipboard takes ownership of this object in setMimeData.
  auto* data = new QMimeData;
  if (!svg_.empty()) data->setData("image/svg+xml", QByteArray(svg_.data(), static_cast<qsizetype>(svg_.size())));
  if (!png_.empty()) {
    data->setData("image/png", QByteArray(png_.data(), static_cast<qsizetype>(png_.size())));
    // The decoded image goes along with the PNG bytes, for programs that ask for a plain image.
    QImage image;
    image.loadFromData(QByteArray(png_.data(), static_cast<qsizetype>(png_.size())), "PNG");
    data->setImageData(image);
  }
  if (!text.empty()) data->setText(QString::fromStdString(torvi::Cp1252ToUtf8(text)));
  clipboard->setMimeData(data);
  return TRUE;
}

int ClipboardPicture::ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Adding 0.5 rounds to the nearest: 95.7 becomes 96. Without a screen, or with 0 reported, the
  // answer is 96.
  const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 0;
  return dpi > 0 ? dpi : 96;
}
