#pragma once
// Byte-level codec of a record file: one MS-NRBF stream holding one object whose members are all text.
//
// encode() writes the one shape the store produces (header, library, class with members and types,
// one string object per member, message end). decode() accepts that shape and, for a member, the two
// other forms the binary format allows: a null object (read as empty text) and a reference to a string
// object written earlier in the stream. Anything else is refused with a short reason. Record files can
// be edited by players, so decode() never trusts a count or length before checking it against the
// bytes that are left, allocates no more than about twice the input size, and does not recurse.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gv::format {

// One record object: class name and text members in order.
struct Record {
  std::string class_name;
  std::vector<std::pair<std::string, std::string>> members;  // member name, text (UTF-8)
  bool operator==(const Record&) const = default;
};

// The real record types have one or two members; anything past this bound is refused as malformed.
inline constexpr std::size_t max_members = 16;

// The library every record class is declared in.
inline constexpr std::string_view library_name =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Exact bytes of the stream the store writes. Texts are written as they are (bytes, no UTF-8 check).
// Throws std::invalid_argument when the member count is outside 1..max_members, and std::length_error
// for a text longer than the format can hold (2^31-1 bytes), so it never writes what decode() refuses.
std::string encode(const Record& r);

// How one member is written: as its own string object (the store's form), as a null object (read
// as empty text), or as a reference to the string object of an earlier member, `target` (0-based).
struct MemberForm {
  enum class Kind { text, null, reference };
  Kind kind = Kind::text;
  std::size_t target = 0;
};
// The same stream with each member in the form given (one per member), for preparing files in the
// other forms a reader accepts. The text of a null or reference member is not written. Throws
// std::invalid_argument for a form count other than the member count, or a reference that does not
// point at an earlier member written as text.
std::string encode(const Record& r, std::span<const MemberForm> forms);

// `error` is empty on success, otherwise a short reason with the byte offset, such as
// "truncated at byte 57 (text length)".
struct DecodeResult {
  std::optional<Record> record;
  std::string error;
};
DecodeResult decode(std::string_view bytes);

}  // namespace gv::format
