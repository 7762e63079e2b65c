/*
 * Builds the table of textures, sprites and materials, which refer to one another by name.
 * from_json reads textures first, because adding a sprite looks up its texture and a material's
 * texture name is checked against the same table. An entry is built as a plain value, checked,
 * then moved into its map. A refused entry ends the whole load with an AssetError. describe goes
 * the other way and lists the assets in use as JSON.
 */
#include "platform/engine/assets.hpp"

#include <filesystem>

#include "platform/engine/codec.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/png.hpp"

namespace gv {

// Edges may touch: on a texture 64 wide, x 32 with width 32 fits (64 <= 64) and x 33 does not. A
// rectangle of zero size passes, even right on the far edge.
bool Texture::contains(PixelRect r) const {
  // In 64 bits: x + width cannot overflow there.
  return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && std::int64_t{r.x} + r.width <= width &&
         std::int64_t{r.y} + r.height <= height;
}

namespace {
// Index of a pixel's first byte. Rows follow one another without gaps, four bytes a pixel: in a
// texture 10 wide, x 3, y 2 gives (2 * 10 + 3) * 4 = 92. Both rgba and set_rgba depend on its
// bounds checks.
std::size_t offset(const Texture& t, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height)
    throw AssetError("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside texture \"" + t.name +
                     "\"");
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  if (at + 4 > t.pixels.size()) throw AssetError("texture \"" + t.name + "\" holds fewer pixels than its size says");
  return at;
}
}  // namespace

std::uint32_t Texture::rgba(std::int32_t x, std::int32_t y) const {
  const std::size_t at = offset(*this, x, y);
  // The first byte lands on top and alpha lowest. The shifted bytes are widened to unsigned first:
  // as a plain int, 128 or more would reach the sign bit.
  return std::uint32_t{pixels[at]} << 24 | std::uint32_t{pixels[at + 1]} << 16 | std::uint32_t{pixels[at + 2]} << 8 |
         pixels[at + 3];
}

void Texture::set_rgba(std::int32_t x, std::int32_t y, std::uint32_t v) {
  const std::size_t at = offset(*this, x, y);
  pixels[at] = static_cast<std::uint8_t>(v >> 24);
  pixels[at + 1] = static_cast<std::uint8_t>(v >> 16);
  pixels[at + 2] = static_cast<std::uint8_t>(v >> 8);
  pixels[at + 3] = static_cast<std::uint8_t>(v);
}

Texture Texture::filled(std::string name, std::int32_t width, std::int32_t height, std::uint32_t v) {
  constexpr std::int32_t kMaxSide = 1 << 14;
  // At most 16384 a side, so the largest texture takes 16384 * 16384 * 4 bytes, 1 GiB, and the
  // size_t product below cannot overflow.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw AssetError("texture \"" + name + "\" cannot be " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels");
  Texture t;
  t.name = std::move(name);
  t.width = width;
  t.height = height;
  t.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < t.pixels.size(); i += 4) {
    t.pixels[i] = static_cast<std::uint8_t>(v >> 24);
    t.pixels[i + 1] = static_cast<std::uint8_t>(v >> 16);
    t.pixels[i + 2] = static_cast<std::uint8_t>(v >> 8);
    t.pixels[i + 3] = static_cast<std::uint8_t>(v);
  }
  return t;
}

void AssetTable::add(Texture t) {
  // Negative sides are refused before the casts, which would turn them into huge sizes. Zero size
  // passes if there are no pixels.
  if (t.width < 0 || t.height < 0 ||
      t.pixels.size() != static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4)
    throw AssetError("texture \"" + t.name + "\" must hold width x height x 4 bytes of pixels");
  // A copy, since t itself is moved from in the next call. Adding a name again replaces the
  // earlier entry.
  std::string name = t.name;
  textures_.insert_or_assign(std::move(name), std::move(t));
}

// The texture has to be in the table before its sprites: the rectangle is checked against the
// texture's size here, when the sprite is added.
void AssetTable::add(Sprite s) {
  const Texture* t = find<Texture>(s.texture);
  if (!t)
    throw AssetError("sprite \"" + s.name + "\" is cut from texture \"" + s.texture + "\", which is not in the table");
  if (!t->contains(s.rect)) throw AssetError("sprite \"" + s.name + "\" lies outside texture \"" + s.texture + "\"");
  std::string name = s.name;
  sprites_.insert_or_assign(std::move(name), std::move(s));
}

void AssetTable::add(Material m) {
  std::string name = m.name;
  materials_.insert_or_assign(std::move(name), std::move(m));
}

namespace {

// Carries the name of the entry being read, so the helpers below can report a fault without
// knowing whom they serve. Code after fail may rely on the check having passed.
struct At {
  std::string where;
  [[noreturn]] void fail(const std::string& why) const { throw AssetError(where + ": " + why); }
};

// Looks before indexing, because operator[] on a const json must not be given an absent key. The
// result refers into j and must not outlive it.
const json& member(const json& j, const char* key, const At& at) {
  if (!j.contains(key)) at.fail(std::string("missing \"") + key + "\"");
  return j[key];
}

// Reads 64 bits before narrowing, so 3000000000 is refused instead of wrapping to a negative
// number. 1.0 is refused too, being stored as floating point.
std::int32_t integer(const json& j, const char* what, const At& at) {
  if (!j.is_number_integer() || j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX)
    at.fail(std::string(what) + " must be a 32-bit integer, found " + j.dump());
  return static_cast<std::int32_t>(j.get<std::int64_t>());
}

std::string text(const json& j, const char* key, const At& at) {
  const json& v = member(j, key, at);
  if (!v.is_string()) at.fail(std::string("\"") + key + "\" must be a text, found " + v.dump());
  return v.get<std::string>();
}

// Refuses unknown keys, so a misspelt one, say "color" for "colour", stops the load instead of
// quietly leaving the default. It also proves that j is an object, so callers run it first.
void only_keys(const json& j, std::initializer_list<const char*> keys, const At& at) {
  if (!j.is_object()) at.fail("must be a JSON object, found " + j.dump());
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known) at.fail("unknown key \"" + k + "\"");
  }
}

const json& section(const json& doc, const char* key) {
  // Static because a reference to it is returned, and from_json loops over it afterwards. An
  // absent section thus reads as an empty one.
  static const json empty = json::object();
  if (!doc.contains(key)) return empty;
  if (!doc[key].is_object()) throw AssetError(std::string("assets: \"") + key + "\" must map names to descriptions");
  return doc[key];
}

std::string read_file(const std::string& path, const At& at) {
  try {
    return read_text_file(path, "image file");
  } catch (const JsonFileError& e) {
    at.fail(e.what());
  }
}

}  // namespace

AssetTable AssetTable::from_json(const json& doc, const std::string& base_folder) {
  if (!doc.is_object())
    throw AssetError("assets: a JSON object of textures, sprites and materials, found " + doc.dump());
  At top{"assets"};
  only_keys(doc, {"textures", "sprites", "materials"}, top);
  AssetTable table;
  for (const auto& [name, d] : section(doc, "textures").items()) {
    const At at{"texture \"" + name + "\""};
    only_keys(d, {"file", "width", "height", "fill", "readable"}, at);
    Texture t;
    try {
      if (d.contains("file")) {
        if (d.contains("width") || d.contains("height") || d.contains("fill"))
          at.fail("a texture comes from a file or from width, height and fill, not both");
        const std::string file = text(d, "file", at);
        t = decode_png(read_file((std::filesystem::path(base_folder) / file).string(), at), name);
      } else {
        const json& fill = d.value("fill", json::array({255, 255, 255, 255}));
        bool ok = fill.is_array() && fill.size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i) ok = fill[i].is_number_integer() && fill[i] >= 0 && fill[i] <= 255;
        if (!ok) at.fail("\"fill\" must be four bytes [r, g, b, a] from 0 to 255, found " + fill.dump());
        std::uint32_t v = 0;
        // Each step pushes the earlier bytes up, so the order is r, g, b, a: [255, 128, 0, 255]
        // becomes 0xff8000ff.
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | fill[i].get<std::uint32_t>();
        t = Texture::filled(name, integer(member(d, "width", at), "\"width\"", at),
                            integer(member(d, "height", at), "\"height\"", at), v);
      }
    } catch (const PngError& e) {
      at.fail(e.what());
    }
    if (d.contains("readable")) {
      if (!d["readable"].is_boolean()) at.fail("\"readable\" must be true or false");
      t.readable = d["readable"].get<bool>();
    }
    table.add(std::move(t));
  }
  for (const auto& [name, d] : section(doc, "sprites").items()) {
    const At at{"sprite \"" + name + "\""};
    only_keys(d, {"texture", "rect"}, at);
    Sprite s;
    s.name = name;
    s.texture = text(d, "texture", at);
    const json& r = member(d, "rect", at);
    if (!r.is_array() || r.size() != 4) at.fail("\"rect\" must be [x, y, width, height], found " + r.dump());
    s.rect = {integer(r[0], "x", at), integer(r[1], "y", at), integer(r[2], "width", at), integer(r[3], "height", at)};
    table.add(std::move(s));
  }
  for (const auto& [name, d] : section(doc, "materials").items()) {
    const At at{"material \"" + name + "\""};
    only_keys(d, {"texture", "colour"}, at);
    Material m;
    m.name = name;
    if (d.contains("texture")) {
      m.texture = text(d, "texture", at);
      if (!table.find<Texture>(m.texture)) at.fail("no texture named \"" + m.texture + "\"");
    }
    if (d.contains("colour")) {
      // The codec interface wants a context for looking up objects and components. A colour in an
      // asset description has none to refer to, so both contexts here answer that nothing exists.
      struct None : CheckContext {
        bool has_object(const std::string&) const override { return false; }
        bool has_component(const std::string&, const std::function<bool(const Component&)>&) const override {
          return false;
        }
      } none;
      try {
        Codec<Colour>::check(d["colour"], none);
      } catch (const std::exception& e) {
        at.fail(std::string("\"colour\": ") + e.what());
      }
      struct NoRefs : ReadContext {
        GameObject* object(const std::string&) const override { return nullptr; }
      } no_refs;
      Codec<Colour>::read(m.colour, d["colour"], no_refs);
    }
    table.add(std::move(m));
  }
  return table;
}

}  // namespace gv

namespace gv {

// Takes the names by value because it adds to them: the textures behind the used sprites and
// materials are put in before the textures are listed. The sets keep the output sorted and free of
// duplicates.
json AssetTable::describe(AssetNames used) const {
  for (const auto& name : used.sprites)
    if (const Sprite* s = find<Sprite>(name)) used.textures.insert(s->texture);
  for (const auto& name : used.materials)
    if (const Material* m = find<Material>(name); m && !m->texture.empty()) used.textures.insert(m->texture);
  const auto list = [this]<class T>(std::type_identity<T>, const std::set<std::string>& names, auto describe_one) {
    json out = json::array();
    for (const auto& name : names) {
      const T* a = find<T>(name);
      // A name that is not in the table is still listed, marked as missing, so the reader sees
      // what was asked for.
      out.push_back(a ? describe_one(*a) : json{{"name", name}, {"missing", true}});
    }
    return out;
  };
  return {{"textures",
           list(std::type_identity<Texture>{}, used.textures,
                [](const Texture& t) {
                  return json{{"name", t.name}, {"width", t.width}, {"height", t.height}, {"readable", t.readable}};
                })},
          {"sprites", list(std::type_identity<Sprite>{}, used.sprites,
                           [](const Sprite& s) {
                             return json{{"name", s.name},
                                         {"texture", s.texture},
                                         {"rect", {s.rect.x, s.rect.y, s.rect.width, s.rect.height}}};
                           })},
          {"materials", list(std::type_identity<Material>{}, used.materials, [](const Material& m) {
             return json{{"name", m.name},
                         {"texture", m.texture.empty() ? json() : json(m.texture)},
                         {"colour", Codec<Colour>::write(m.colour)}};
           })}};
}

}  // namespace gv
