// An off-screen bitmap: a 32-bit image on raster targets; only a size on recording targets.
#pragma once

#include <memory>

#include "CGdiObject.h"
#include "CSize.h"

class CDC;
namespace torvi::ui {
struct BitmapImage;
}

class CBitmap : public CGdiObject {
  DECLARE_RUNTIME_CLASS(CBitmap, CGdiObject)

 public:
  CBitmap();
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // A bitmap of width x height pixels that can be selected into a memory context made
  // compatible with pDC. Fails (FALSE) on a size that is not positive or that cannot be
  // allocated.
  BOOL CreateCompatibleBitmap(CDC* pDC, int width, int height);
  // The program's bitmap resource `id`, at its own size; FALSE when there is none.
  BOOL LoadBitmap(UINT id);
  BOOL IsCreated() const override { return image_ != nullptr ? TRUE : FALSE; }
  CSize GetSize() const;
  void DeleteObject();

  // The image behind the bitmap (null on recording targets); for the platform layer only.
  torvi::ui::BitmapImage* Image() const { return image_.get(); }
  void Attach(std::unique_ptr<torvi::ui::BitmapImage> image);

 private:
  std::unique_ptr<torvi::ui::BitmapImage> image_;
};
