// An icon at one size, as a program shows it in its lists: made from an icon resource (an ICO
// holding several sizes, or one PNG), its own or one read from another program's executable.
// Copies share the picture.
#pragma once

#include <memory>
#include <string_view>

#include "CSize.h"
#include "WinTypes.h"

class QImage;

namespace torvi::ui {

class IconPicture {
 public:
  IconPicture();
  ~IconPicture();
  IconPicture(const IconPicture&);
  IconPicture& operator=(const IconPicture&);

  // The image of the resource that best fits `fit` x `fit` pixels, brought to `size` x `size`;
  // a null picture when the bytes hold no image.
  static IconPicture FromResource(std::string_view bytes, int fit, int size);
  // The running program's icon `id`, best fit to size; null when it has none.
  static IconPicture FromOwnResource(UINT id, int size);
  // Transparent all over: the picture of a program that carries no icon.
  static IconPicture Blank(int size);

  // The same picture brought to another size.
  IconPicture Scaled(int size) const;
  bool IsNull() const;
  CSize GetSize() const;
  // True when no pixel shows anything (every one fully transparent).
  bool IsBlank() const;
  // The picture itself (platform layer and tests); a null image for a null picture.
  const QImage& Image() const;

 private:
  explicit IconPicture(const QImage& image);
  std::shared_ptr<const QImage> image_;
};

}  // namespace torvi::ui
