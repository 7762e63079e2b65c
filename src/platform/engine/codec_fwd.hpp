#pragma once
// What a header that declares an editor-set field type needs of the codecs (codec.hpp), without
// the JSON library: the codec is declared here beside the type, its bodies, which read and write
// JSON, are in a source file. Only registrations and the engine's sources include codec.hpp.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gv {

using json = nlohmann::json;
class CheckContext;
class ReadContext;
class Component;

template <class V, class = void>
struct Codec;

template <class R>
class RecordFields;

}  // namespace gv
