// An image list: pictures of one size drawn on one background colour, kept in the order they
// were added and shown by index in list views (the large list in icon mode, the small one in
// small-icon mode).
#pragma once

#include <memory>
#include <vector>

#include "CSize.h"
#include "IconPicture.h"
#include "WinTypes.h"

class QImage;

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // An empty list of cx x cy images on the background; FALSE when the size is not positive or
  // the list already exists.
  BOOL Create(int cx, int cy, COLORREF background);
  // A list cut from the program's bitmap `bitmapId`: a strip of images cx pixels wide, as high
  // as the bitmap, whose pixels of the mask colour are transparent (`grow` is not needed: the
  // list grows as images come). FALSE when the list exists, the bitmap is missing or narrower
  // than one image.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  // The same from a strip already decoded.
  BOOL CreateFromStrip(const QImage& strip, int cx, COLORREF mask);
  BOOL IsCreated() const { return created_; }
  // The icon stretched to the list's size over its background; the new image's index, -1 when
  // the list does not exist or the icon is null.
  int Add(const torvi::ui::IconPicture& icon);
  int GetImageCount() const;
  CSize GetImageSize() const { return size_; }
  COLORREF GetBkColor() const { return background_; }
  // The image at index (platform layer and tests); a null image beyond the list.
  const QImage& GetImage(int index) const;

 private:
  bool created_ = false;
  CSize size_;
  COLORREF background_ = 0;
  std::vector<std::unique_ptr<QImage>> images_;
};
