#pragma once
// Named assets of a build: textures (RGBA pixels), sprites cut from them, and materials.
//
// Scene files name assets by text; a component field of kind AssetRef<Sprite> ("sprite"),
// AssetRef<Texture> ("texture") or AssetRef<Material> ("material") keeps that name and resolves it
// against an AssetTable when used:
//
//   AssetRef<Sprite> t2D;                       // registered with .field("t2D", &Save_image::t2D)
//   const Texture& sheet = assets.texture_of(t2D.get(assets));
//
// Pixel coordinates have their origin at the lower left, as the pointer's do: row 0 of a texture
// is its bottom row, and a sprite's rectangle starts at its lower-left corner.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/errors.hpp"

namespace gv {

// An asset name that the table does not hold.
struct MissingAsset : GameError {
  using GameError::GameError;
};

// An asset description that cannot be used (bad size, bad pixels, a sprite outside its texture).
struct AssetError : GameError {
  using GameError::GameError;
};

// A colour with components from 0 to 1.
struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Colour, Colour) = default;
};

struct PixelRect {
  std::int32_t x = 0, y = 0;  // lower-left corner
  std::int32_t width = 0, height = 0;
  friend bool operator==(PixelRect, PixelRect) = default;
};

struct Texture {
  std::string name;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, 4 bytes a pixel, bottom row first
  bool readable = true;              // whether its pixels may be read (and encoded)

  PixelRect bounds() const { return {0, 0, width, height}; }
  bool contains(PixelRect r) const;
  // The pixel at (x, y) from the lower left; AssetError outside the texture.
  std::uint32_t rgba(std::int32_t x, std::int32_t y) const;  // 0xRRGGBBAA
  void set_rgba(std::int32_t x, std::int32_t y, std::uint32_t rgba);

  // A texture of one colour (0xRRGGBBAA).
  static Texture filled(std::string name, std::int32_t width, std::int32_t height, std::uint32_t rgba);
};

struct Sprite {
  std::string name;
  std::string texture;  // name of the texture it is cut from
  PixelRect rect;       // its rectangle within that texture
};

struct Material {
  std::string name;
  std::string texture;  // main texture's name, or empty
  Colour colour;
};

namespace detail {
template <class T>
struct AssetKind;
template <>
struct AssetKind<Texture> {
  static constexpr const char* name = "texture";
};
template <>
struct AssetKind<Sprite> {
  static constexpr const char* name = "sprite";
};
template <>
struct AssetKind<Material> {
  static constexpr const char* name = "material";
};
}  // namespace detail

// Asset names by kind, each set in name order.
struct AssetNames {
  std::set<std::string> textures, sprites, materials;
  template <class T>
  void add(const std::string& name) {
    if constexpr (std::is_same_v<T, Texture>)
      textures.insert(name);
    else if constexpr (std::is_same_v<T, Sprite>)
      sprites.insert(name);
    else
      materials.insert(name);
  }
};

// The assets of one build. Adding a name twice replaces the earlier asset of that kind.
class AssetTable {
 public:
  void add(Texture t);
  // The texture must be in the table already and hold the rectangle.
  void add(Sprite s);
  void add(Material m);

  template <class T>
  const T* find(std::string_view name) const {
    const auto& m = map<T>();
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
  }
  // The asset, or a MissingAsset error naming the kind and the name.
  template <class T>
  const T& get(std::string_view name) const {
    if (const T* t = find<T>(name)) return *t;
    throw MissingAsset(std::string("no ") + detail::AssetKind<T>::name + " asset named \"" + std::string(name) + "\"");
  }
  const Texture& texture_of(const Sprite& s) const { return get<Texture>(s.texture); }

  // Reads an asset description:
  //   {"textures":  {"sheet": {"file": "sheet.png", "readable": true}
  //                  | {"width": 4, "height": 2, "fill": [r, g, b, a]}},   (bytes 0..255)
  //    "sprites":   {"star": {"texture": "sheet", "rect": [x, y, width, height]}},
  //    "materials": {"dust": {"texture": "sheet", "colour": [r, g, b, a]}}}  (0..1)
  // PNG files are relative to `base_folder`. Throws AssetError naming the asset and the key.
  static AssetTable from_json(const json& doc, const std::string& base_folder);

  // The named assets with the textures their sprites and materials use, for state dumps:
  //   {"textures": [{"name", "width", "height", "readable"}], "sprites": [{"name", "texture",
  //    "rect"}], "materials": [{"name", "texture", "colour"}]}, each list in name order; a name
  //   the table does not hold is listed as {"name", "missing": true}.
  json describe(AssetNames used) const;

 private:
  template <class T>
  const auto& map() const {
    if constexpr (std::is_same_v<T, Texture>)
      return textures_;
    else if constexpr (std::is_same_v<T, Sprite>)
      return sprites_;
    else
      return materials_;
  }
  std::map<std::string, Texture, std::less<>> textures_;
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, Material, std::less<>> materials_;
};

// An editor-set asset reference: the asset's name, resolved when used. Unset, it fails with a
// MissingReference naming the component and the field, like Ref.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string name) : name_(std::move(name)) {}  // NOLINT: made from a name
  AssetRef(const AssetRef&) = default;
  // Changes the asset only; the owner and field names stay.
  AssetRef& operator=(const AssetRef& other) {
    name_ = other.name_;
    return *this;
  }

  bool is_set() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  const T& get(const AssetTable& assets) const {
    if (name_.empty()) {
      std::string who = owner_ ? owner_->type_name() + "." + field_ : std::string(field_);
      throw MissingReference(who + " is not set");
    }
    return assets.get<T>(name_);
  }
  void bind(const Component* owner, const char* field) {
    owner_ = owner;
    field_ = field;
  }
  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.name_ == b.name_; }

 private:
  std::string name_;
  const Component* owner_ = nullptr;
  const char* field_ = "asset";
};

}  // namespace gv
