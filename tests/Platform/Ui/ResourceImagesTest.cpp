/*
 * Exercises how icon and bitmap resources become images, and how a dialog's picture control shows
 * a bitmap. The icon test assembles its own multi-size ICO from solid squares, each size in its
 * own colour, so the colour of a result tells which stored image it came from. The bitmap and
 * dialog tests instead rely on bitmap 130 being compiled into the program and on 131 being absent.
 * Lookups that find nothing are expected to give null images or a false result.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <cstring>
#include <string>
#include <vector>

#include "CBitmap.h"
#include "CDialog.h"
#include "DialogTemplate.h"
#include "ResourceImages.h"
#include "ResourceTable.h"

namespace {

using torvi::sys::ResourceTable;

QImage Square(int side, QRgb colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// One ICO holding every image, made from the single-image files the toolkit writes: the
// directory entries joined, the image data placed after them.
std::string IcoOf(const std::vector<QImage>& images) {
  std::vector<std::string> entries, datas;
  for (const QImage& image : images) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(image));
    const std::string file = bytes.toStdString();
    // 22 bytes are the 6-byte ICO header plus one 16-byte directory entry; anything shorter cannot
    // be read at the fixed positions below.
    if (file.size() < 22) {
      ADD_FAILURE() << "no icon written";
      return {};
    }
    std::uint32_t size = 0, offset = 0;
    std::memcpy(&size, file.data() + 6 + 8, 4);
    std::memcpy(&offset, file.data() + 6 + 12, 4);
    // Comparing size with what remains after offset avoids the sum offset + size, which could wrap
    // in 32 bits and pass.
    if (offset > file.size() || size > file.size() - offset) {
      ADD_FAILURE() << "a malformed icon written";
      return {};
    }
    entries.push_back(file.substr(6, 16));
    datas.push_back(file.substr(offset, size));
  }
  // The explicit length keeps the zero bytes; without it the string would end at the first one.
  std::string ico("\0\0\1\0", 4);
  ico += static_cast<char>(images.size());
  ico += '\0';
  // Image data starts after the header and all entries: for three images at 6 + 16 * 3 = 54.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    std::string entry = entries[i];
    // Only the last four bytes of the entry change, since each image's size stays the same and
    // just its place in the joined file moves.
    std::memcpy(entry.data() + 12, &offset, 4);
    ico += entry;
    offset += static_cast<std::uint32_t>(datas[i].size());
  }
  for (const std::string& data : datas) ico += data;
  return ico;
}

TEST(ResourceImages, AnIcoGivesTheImageOfTheAskedSizeOrTheNearestLargerScaled) {
  const std::string ico = IcoOf({Square(16, qRgb(255, 0, 0)), Square(32, qRgb(0, 255, 0)), Square(48, qRgb(0, 0, 255))});
  struct Case {
    int size;
    QRgb colour;
  };
  // 32 is there; 24 comes from the 32 scaled down; 64 from the 48 scaled up.
  const Case cases[] = {{32, qRgb(0, 255, 0)}, {16, qRgb(255, 0, 0)}, {48, qRgb(0, 0, 255)}, {24, qRgb(0, 255, 0)},
                        {64, qRgb(0, 0, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const QImage image = torvi::ui::IconImage(ico, c.size);
    // Must stop here on a mismatch, because the pixel read below needs a point inside the image.
    ASSERT_EQ(image.size(), QSize(c.size, c.size));
    EXPECT_EQ(image.pixel(c.size / 2, c.size / 2) & 0xFFFFFF, c.colour & 0xFFFFFF);
  }
  // A PNG icon is made to the size asked.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  Square(40, qRgb(9, 9, 9)).save(&buffer, "PNG");
  ResourceTable table;
  table.Add(ResourceTable::kIcon, "128", png.toStdString());
  EXPECT_EQ(torvi::ui::IconResource(table, 128, 16).size(), QSize(16, 16));
  EXPECT_TRUE(torvi::ui::IconResource(table, 129, 16).isNull());
  EXPECT_TRUE(torvi::ui::IconImage("not an image", 32).isNull());
}

TEST(ResourceImages, ABitmapCompiledIntoTheProgramLoadsWithItsSize) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(130));
  EXPECT_EQ(bitmap.GetSize().cx, 7);
  EXPECT_EQ(bitmap.GetSize().cy, 3);
  const QImage image = torvi::ui::BitmapResource(torvi::ui::OwnResources(), 130);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // red at the top left
  // Checking opposite corners catches a picture loaded upside down, and checking both red and blue
  // catches swapped channels.
  EXPECT_EQ(image.pixel(6, 2) & 0xFFFFFF, 0x0000FFu);  // blue at the bottom right
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(131));
  EXPECT_FALSE(missing.IsCreated());
}

TEST(ResourceImages, APictureControlShowsTheBitmap) {
  DialogTemplate t;
  t.cx = 100;
  t.cy = 60;
  t.caption = "Picture";
  t.controls = {{200, DialogControlKind::Picture, 5, 5, 40, 20, "130", SS_BITMAP},
                {201, DialogControlKind::Picture, 50, 5, 40, 20, "", 0}};
  torvi::ui::RegisterDialogTemplate(30101, t);
  CDialog dialog(30101);
  ASSERT_TRUE(dialog.Create());
  auto* picture = dynamic_cast<QLabel*>(dialog.GetDlgItem(200));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().size(), QSize(7, 3));
  // The control takes the bitmap's 7 by 3 size in place of the 40 by 20 given in the template.
  EXPECT_EQ(picture->size(), QSize(7, 3));
  auto* frame = dynamic_cast<QLabel*>(dialog.GetDlgItem(201));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->pixmap().isNull());
}

}  // namespace
