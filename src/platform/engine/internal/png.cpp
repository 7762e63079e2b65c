/*
 * Converts between PNG bytes and a Texture's RGBA pixels, which are stored bottom row first,
 * through libpng's simplified API. Both directions work on an Image, so libpng's state is released
 * even when a check throws. Encoding checks the texture and rectangle before any pointer
 * arithmetic, then runs the writer twice, once for the size and once for the bytes. Decoding reads
 * the header and limits the sides before it allocates the pixels.
 */
#include "platform/engine/png.hpp"

#include <png.h>

#include <cstring>
#include <limits>

namespace gv {
namespace {

// libpng's simplified API keeps its state in a png_image; this frees it on every path.
struct Image {
  png_image image;
  Image() {
    // libpng expects a zeroed struct with its version set before the first call; the null state
    // pointer also makes png_image_free harmless if nothing was begun.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~Image() { png_image_free(&image); }
  // A copy would share libpng's state pointer and free it twice.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

std::string describe(PixelRect r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

}  // namespace

std::string encode_png(const Texture& texture, PixelRect rect) {
  const std::string what = "texture \"" + texture.name + "\"";
  if (!texture.readable) throw PngError(what + " is not readable");
  if (rect.width <= 0 || rect.height <= 0) throw PngError("empty region " + describe(rect) + " of " + what);
  if (!texture.contains(rect)) throw PngError("region " + describe(rect) + " is outside " + what);
  const auto w = static_cast<std::size_t>(texture.width);
  if (texture.pixels.size() != w * static_cast<std::size_t>(texture.height) * 4)
    throw PngError(what + " holds " + std::to_string(texture.pixels.size()) +
                   " bytes of pixels, not width x height x 4");
  // The row length w * 4 must fit a png_int_32 so that it can be negated below.
  if (w > static_cast<std::size_t>(std::numeric_limits<png_int_32>::max() / 4)) throw PngError(what + " is too wide");

  Image img;
  img.image.width = static_cast<png_uint_32>(rect.width);
  img.image.height = static_cast<png_uint_32>(rect.height);
  img.image.format = PNG_FORMAT_RGBA;
  // Rows are stored bottom first: a negative stride tells libpng so. The buffer starts at the
  // rectangle's bottom-left pixel.
  const png_int_32 stride = -static_cast<png_int_32>(w * 4);
  // In a texture 4 pixels wide, a rectangle at x 1, y 2 starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* first =
      texture.pixels.data() + (static_cast<std::size_t>(rect.y) * w + static_cast<std::size_t>(rect.x)) * 4;

  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img.image, size, 0, first, stride, nullptr))
    throw PngError("cannot encode " + what + ": " + img.image.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img.image, out.data(), &size, 0, first, stride, nullptr))
    throw PngError("cannot encode " + what + ": " + img.image.message);
  // The second run sets size to the bytes it wrote.
  out.resize(size);
  return out;
}

Texture decode_png(std::string_view bytes, std::string name) {
  Image img;
  if (!png_image_begin_read_from_memory(&img.image, bytes.data(), bytes.size()))
    throw PngError("\"" + name + "\" is not a PNG image: " + img.image.message);
  img.image.format = PNG_FORMAT_RGBA;
  // At this limit a row takes 65536 bytes and the whole picture 1 GiB, so the size and the negated
  // stride below fit in 32 bits.
  constexpr png_uint_32 kMaxSide = 1u << 14;  // 16384: far beyond any picture of the game
  if (img.image.width == 0 || img.image.height == 0 || img.image.width > kMaxSide || img.image.height > kMaxSide)
    throw PngError("\"" + name + "\" is " + std::to_string(img.image.width) + " x " + std::to_string(img.image.height) +
                   " pixels, more than a texture may hold");
  Texture t;
  t.name = std::move(name);
  t.width = static_cast<std::int32_t>(img.image.width);
  t.height = static_cast<std::int32_t>(img.image.height);
  t.pixels.resize(PNG_IMAGE_SIZE(img.image));
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(img.image));
  if (!png_image_finish_read(&img.image, nullptr, t.pixels.data(), stride, nullptr))
    throw PngError("cannot read \"" + t.name + "\": " + img.image.message);
  return t;
}

}  // namespace gv
