#pragma once
// PNG encoding and decoding of textures, through libpng.
#include <string>
#include <string_view>

#include "platform/engine/assets.hpp"

namespace gv {

// A texture that cannot be encoded (not readable, or a region outside it) or bytes that are not
// a PNG image.
struct PngError : GameError {
  using GameError::GameError;
};

// The PNG file (8-bit RGBA) of a rectangle of the texture. The file's first row is the
// rectangle's top row. Throws PngError when the texture is not readable or the rectangle is
// empty or not inside it.
std::string encode_png(const Texture& texture, PixelRect rect);
inline std::string encode_png(const Texture& texture) { return encode_png(texture, texture.bounds()); }

// A readable texture holding the image of a PNG file; PngError for anything else.
Texture decode_png(std::string_view bytes, std::string name);

}  // namespace gv
