// Icons as the program lists show them: the best-fitting image of an icon resource at the list's
// size, image lists that draw each icon on their background, and a list view that takes its
// items' pictures from the image list attached to it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <string>

#include "CImageList.h"
#include "CListView.h"
#include "IconPicture.h"

using torvi::ui::IconPicture;

namespace {

// A PNG of a red disc on transparency, side x side pixels.
std::string DiscPng(int side) {
  // ARGB32 keeps an alpha channel, so the pixels outside the disc stay transparent and let a
  // background through.
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      // The limit is a squared radius of a third of the side: side 48 gives 16 pixels, side 16
      // about 5.3. Pixel centres lie at half coordinates, so corner (0, 0) of side 48 is 23.5 off
      // on both axes and stays transparent.
      if (dx * dx + dy * dy < side * side / 9.0) image.setPixel(x, y, qRgba(255, 0, 0, 255));
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file suffix to take it from.
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

TEST(IconPicture, MadeFromTheBestFitThenBroughtToEachSize) {
  // Brought from 48 to 32 pixels, the disc's radius shrinks from 16 to about 10.7: pixel (16, 16)
  // is well inside and (0, 0) well outside.
  const IconPicture large = IconPicture::FromResource(DiscPng(48), 32, 32);
  ASSERT_FALSE(large.IsNull());
  EXPECT_EQ(large.GetSize(), CSize(32, 32));
  EXPECT_FALSE(large.IsBlank());
  EXPECT_EQ(large.Image().pixel(16, 16), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(large.Image().pixel(0, 0)), 0);
  const IconPicture small = large.Scaled(16);
  EXPECT_EQ(small.GetSize(), CSize(16, 16));
  EXPECT_FALSE(small.IsBlank());

  EXPECT_TRUE(IconPicture::FromResource("no picture", 32, 32).IsNull());
  EXPECT_TRUE(IconPicture::FromResource("", 32, 32).IsNull());
  // Null and blank are different states: a default picture is both, while Blank(32) has a size and
  // nothing to show, so it is only blank. Scaling a null picture keeps it null.
  EXPECT_TRUE(IconPicture().IsNull());
  EXPECT_TRUE(IconPicture().IsBlank());
  EXPECT_TRUE(IconPicture().Scaled(16).IsNull());
  const IconPicture blank = IconPicture::Blank(32);
  EXPECT_FALSE(blank.IsNull());
  EXPECT_TRUE(blank.IsBlank());
  EXPECT_TRUE(IconPicture::Blank(0).IsNull());
}

TEST(ImageList, DrawsEachIconOnItsBackgroundAtItsSize) {
  CImageList list;
  EXPECT_EQ(list.Add(IconPicture::Blank(32)), -1) << "no list yet";
  // A refused Create leaves the list unmade, so the valid call after it still succeeds.
  EXPECT_FALSE(list.Create(0, 16, RGB(255, 255, 255)));
  ASSERT_TRUE(list.Create(12, 16, RGB(255, 255, 255)));
  EXPECT_FALSE(list.Create(32, 32, RGB(0, 0, 0))) << "made once";
  EXPECT_EQ(list.GetImageSize(), CSize(12, 16));

  EXPECT_EQ(list.Add(IconPicture::FromResource(DiscPng(16), 32, 16)), 0);
  EXPECT_EQ(list.Add(IconPicture::Blank(16)), 1);
  // A null picture takes no index, whereas the blank one before it took index 1, so the count
  // stays at 2.
  EXPECT_EQ(list.Add(IconPicture()), -1);
  ASSERT_EQ(list.GetImageCount(), 2);
  const QImage& disc = list.GetImage(0);
  EXPECT_EQ(disc.size(), QSize(12, 16));
  EXPECT_EQ(disc.pixel(6, 8) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(disc.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "transparency shows the background";
  EXPECT_EQ(list.GetImage(1).pixel(6, 8) & 0xFFFFFF, 0xFFFFFFu);
  // Index 2 equals the count and is the first one past the end; it yields a null image, as a
  // negative index does.
  EXPECT_TRUE(list.GetImage(2).isNull());
  EXPECT_TRUE(list.GetImage(-1).isNull());
}

TEST(ImageList, AttachedToAListViewGivesItsItemsTheirPictures) {
  // The lists are declared before the view, so they are destroyed after it and the attached
  // pointers stay valid for the view's whole life.
  CImageList large, small;
  ASSERT_TRUE(large.Create(32, 32, RGB(255, 255, 255)));
  ASSERT_TRUE(small.Create(12, 16, RGB(255, 255, 255)));
  large.Add(IconPicture::FromResource(DiscPng(48), 32, 32));
  small.Add(IconPicture::FromResource(DiscPng(48), 32, 16));

  CListView view;
  ASSERT_TRUE(view.Create(nullptr, 300, 200));
  // SetImageList answers the list attached before, which is none for either kind here.
  EXPECT_EQ(view.SetImageList(&large, LVSIL_NORMAL), nullptr);
  EXPECT_EQ(view.SetImageList(&small, LVSIL_SMALL), nullptr);
  EXPECT_EQ(view.GetImageList(LVSIL_NORMAL), &large);
  EXPECT_EQ(view.GetImageList(LVSIL_SMALL), &small);
  EXPECT_EQ(view.InsertItem(0, "Disc", 0), 0);
  // The large list holds one image, so index 1 names none: the item is still inserted, but without
  // a picture.
  EXPECT_EQ(view.InsertItem(1, "Beyond the list", 1), 1);
  EXPECT_EQ(view.GetItemImage(0), 0);
  EXPECT_EQ(view.GetItemImage(1), -1);
  // The cast is unchecked and requires the view's outer widget to be a QListWidget.
  auto* list = static_cast<QListWidget*>(view.OuterWidget());
  const QImage shown = list->item(0)->icon().pixmap(32, 32).toImage();
  EXPECT_EQ(shown.pixel(16, 16) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(list->item(1)->icon().isNull());
}
