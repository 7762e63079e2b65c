#include "storage/format/record_format.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace gv::format {
namespace {

// Record type bytes of the binary format, only those a record file may contain.
enum class RecordType : std::uint8_t {
  serialization_header = 0,
  class_with_members_and_types = 5,
  object_string = 6,
  member_reference = 9,
  object_null = 10,
  message_end = 11,
  binary_library = 12,
};

constexpr std::int32_t root_id = 1;  // the class object is the stream's root
constexpr std::int32_t header_id = -1;
constexpr std::int32_t major_version = 1;
constexpr std::int32_t minor_version = 0;
constexpr std::int32_t library_id = 2;
constexpr std::int32_t first_string_id = 3;     // ids 1 and 2 are the class object and the library
constexpr std::uint8_t string_member_type = 1;  // a string member carries no further type information
constexpr std::size_t max_length = std::numeric_limits<std::int32_t>::max();

// ---- writing ----

void put_byte(std::string& out, std::uint8_t b) { out.push_back(static_cast<char>(b)); }

void put_record_type(std::string& out, RecordType t) { put_byte(out, static_cast<std::uint8_t>(t)); }

void put_int32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) put_byte(out, static_cast<std::uint8_t>(u >> shift));
}

// Length-prefixed string: byte count in 7-bit groups, low group first, high bit set while more follow.
void put_text(std::string& out, std::string_view s) {
  if (s.size() > max_length) throw std::length_error("record text longer than 2^31-1 bytes");
  auto n = static_cast<std::uint32_t>(s.size());
  while (n >= 0x80) {
    put_byte(out, static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  put_byte(out, static_cast<std::uint8_t>(n));
  out.append(s);
}

// ---- reading ----

struct Malformed {
  std::string reason;
};

std::string at(std::size_t offset) { return " at byte " + std::to_string(offset); }

std::string hex(std::uint8_t b) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[b >> 4], digits[b & 0xF]};
}

// Cursor over the input. Every read checks the bytes left first and throws Malformed with the
// offset where the field starts, so the parse itself reads as straight-line code.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return in_.size() - pos_; }

  [[noreturn]] void fail(std::string reason) const { throw Malformed{std::move(reason)}; }

  std::uint8_t byte(std::string_view what) {
    need(1, what);
    return static_cast<std::uint8_t>(in_[pos_++]);
  }

  std::int32_t int32(std::string_view what) {
    need(4, what);
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{static_cast<std::uint8_t>(in_[pos_ + i])} << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(u);
  }

  // A view into the input: nothing is allocated until the caller copies it.
  std::string_view text(std::string_view what) {
    const std::size_t start = pos_;
    const std::uint32_t n = length(what);
    if (n > left()) {
      fail("truncated" + at(start) + " (" + std::string(what) + ": " + std::to_string(n) + " bytes claimed, " +
           std::to_string(left()) + " left)");
    }
    const std::string_view s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }

  void expect_record(RecordType expected, std::string_view what) {
    const std::size_t start = pos_;
    const std::uint8_t b = byte(what);
    if (b != static_cast<std::uint8_t>(expected)) {
      fail("unexpected record type " + hex(b) + at(start) + " (expected " + std::string(what) + ")");
    }
  }

  void expect_int32(std::string_view what, std::int32_t expected) {
    const std::size_t start = pos_;
    const std::int32_t v = int32(what);
    if (v != expected) {
      fail(std::string(what) + " " + std::to_string(v) + at(start) + " (expected " + std::to_string(expected) + ")");
    }
  }

 private:
  void need(std::size_t n, std::string_view what) const {
    if (left() < n) fail("truncated" + at(pos_) + " (" + std::string(what) + ")");
  }

  // 7-bit variable-length integer of at most 5 bytes, within 0..INT32_MAX.
  std::uint32_t length(std::string_view what) {
    const std::size_t start = pos_;
    const std::string name = std::string(what) + " length";
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const std::uint8_t b = byte(name);
      if (i == 4 && (b & 0x80)) fail(name + at(start) + " runs over 5 bytes");
      if (i == 4 && b > 0x07) fail(name + at(start) + " exceeds 2^31-1");
      value |= std::uint32_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
    }
    return value;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

// The string objects read so far, by id; a member reference may only point back at one of them.
class StringTable {
 public:
  const std::string_view* find(std::int32_t id) const {
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(size_);
    const auto it = std::find_if(entries_.begin(), end, [id](const auto& e) { return e.first == id; });
    return it == end ? nullptr : &it->second;
  }
  void add(std::int32_t id, std::string_view text) { entries_.at(size_++) = {id, text}; }

 private:
  std::array<std::pair<std::int32_t, std::string_view>, max_members> entries_{};  // one per member at most
  std::size_t size_ = 0;
};

Record parse(std::string_view bytes) {
  Reader in(bytes);

  in.expect_record(RecordType::serialization_header, "serialization header");
  in.expect_int32("root id", root_id);
  in.expect_int32("header id", header_id);
  in.expect_int32("major version", major_version);
  in.expect_int32("minor version", minor_version);

  in.expect_record(RecordType::binary_library, "library record");
  in.expect_int32("library id", library_id);
  const std::size_t name_at = in.pos();
  if (in.text("library name") != library_name) in.fail("unknown library name" + at(name_at));

  in.expect_record(RecordType::class_with_members_and_types, "class record");
  in.expect_int32("object id", root_id);
  Record rec;
  rec.class_name = in.text("class name");

  const std::size_t count_at = in.pos();
  const std::int32_t count = in.int32("member count");
  if (count < 1 || static_cast<std::size_t>(count) > max_members) {
    in.fail("member count " + std::to_string(count) + at(count_at) + " outside 1.." + std::to_string(max_members));
  }
  // Every member takes at least a name length, a type byte and a one-byte member record.
  if (3 * static_cast<std::size_t>(count) > in.left()) {
    in.fail("truncated" + at(count_at) + " (" + std::to_string(count) + " members need at least " +
            std::to_string(3 * count) + " bytes, " + std::to_string(in.left()) + " left)");
  }
  // Names and texts stay views into the input until every rule has passed: a refused file then
  // holds no member table and no copied text.
  const auto n = static_cast<std::size_t>(count);
  std::array<std::pair<std::string_view, std::string_view>, max_members> members{};
  std::size_t decoded = rec.class_name.size();
  for (std::size_t k = 0; k < n; ++k) {
    members[k].first = in.text("member name");
    decoded += members[k].first.size();
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t type_at = in.pos();
    const std::uint8_t type = in.byte("member type");
    if (type != string_member_type)
      in.fail("member type " + std::to_string(type) + at(type_at) + " (expected 1, string)");
  }
  in.expect_int32("library id", library_id);

  // A reference copies text, so a small file could otherwise expand into a large record.
  const std::size_t decoded_limit = 2 * bytes.size();
  StringTable strings;
  for (std::size_t k = 0; k < n; ++k) {
    auto& member = members[k];
    const std::size_t record_at = in.pos();
    const std::uint8_t type = in.byte("member record");
    switch (static_cast<RecordType>(type)) {
      case RecordType::object_string: {
        const std::int32_t id = in.int32("object id");
        if (id <= 0) in.fail("string object" + at(record_at) + " has id " + std::to_string(id) + ", not positive");
        if (id == root_id || id == library_id || strings.find(id)) {
          in.fail("duplicate object id " + std::to_string(id) + at(record_at));
        }
        const std::string_view text = in.text("text");
        strings.add(id, text);
        member.second = text;
        break;
      }
      case RecordType::member_reference: {
        const std::int32_t id = in.int32("referenced id");
        const std::string_view* text = strings.find(id);
        if (id == root_id) in.fail("reference" + at(record_at) + " to the class object, not a string");
        if (id == library_id) in.fail("reference" + at(record_at) + " to the library, not a string");
        if (!text) in.fail("reference" + at(record_at) + " to id " + std::to_string(id) + ", no string before it");
        if (text->size() > decoded_limit - decoded) {
          in.fail("reference" + at(record_at) + " expands the record past twice the file size");
        }
        member.second = *text;
        break;
      }
      case RecordType::object_null:
        break;  // a null text member reads as empty text
      default:
        in.fail("unexpected record type " + hex(type) + at(record_at) +
                " (expected a string, reference or null member)");
    }
    decoded += member.second.size();
  }

  in.expect_record(RecordType::message_end, "message end");
  if (in.left() != 0) {
    in.fail(std::to_string(in.left()) + (in.left() == 1 ? " trailing byte" : " trailing bytes") + at(in.pos()) +
            " after the message end");
  }
  rec.members.reserve(n);
  for (std::size_t k = 0; k < n; ++k) rec.members.emplace_back(members[k].first, members[k].second);
  return rec;
}

}  // namespace

std::string encode(const Record& r) {
  static constexpr std::array<MemberForm, max_members> as_text{};
  return encode(r, std::span(as_text).first(std::min(r.members.size(), max_members)));
}

std::string encode(const Record& r, std::span<const MemberForm> forms) {
  if (r.members.empty() || r.members.size() > max_members) {
    throw std::invalid_argument("record " + r.class_name + " has " + std::to_string(r.members.size()) +
                                " members; a record file holds 1 to " + std::to_string(max_members));
  }
  if (forms.size() != r.members.size())
    throw std::invalid_argument(std::to_string(forms.size()) + " member forms for " + std::to_string(r.members.size()) +
                                " members");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    const MemberForm& f = forms[k];
    if (f.kind == MemberForm::Kind::reference && (f.target >= k || forms[f.target].kind != MemberForm::Kind::text))
      throw std::invalid_argument("member " + std::to_string(k + 1) + " refers to member " +
                                  std::to_string(f.target + 1) + ", which is not an earlier member written as text");
  }
  // Room for every byte, so that the file is built in one allocation: a length prefix takes at
  // most 5 bytes, a member's other bytes at most 10. A text too long for the format is refused
  // by put_text before it is copied.
  std::size_t size = 64 + library_name.size() + r.class_name.size();
  for (const auto& [name, text] : r.members) size += 2 * 5 + name.size() + text.size() + 10;
  std::string out;
  if (size <= max_length) out.reserve(size);

  put_record_type(out, RecordType::serialization_header);
  put_int32(out, root_id);
  put_int32(out, header_id);
  put_int32(out, major_version);
  put_int32(out, minor_version);

  put_record_type(out, RecordType::binary_library);
  put_int32(out, library_id);
  put_text(out, library_name);

  put_record_type(out, RecordType::class_with_members_and_types);
  put_int32(out, root_id);
  put_text(out, r.class_name);
  put_int32(out, static_cast<std::int32_t>(r.members.size()));
  for (const auto& member : r.members) put_text(out, member.first);
  for (std::size_t i = 0; i < r.members.size(); ++i) put_byte(out, string_member_type);
  put_int32(out, library_id);

  // Member k's string object has id first_string_id + k, whatever the forms of the others.
  for (std::size_t k = 0; k < r.members.size(); ++k) {
    const auto id = static_cast<std::int32_t>(first_string_id + k);
    switch (forms[k].kind) {
      case MemberForm::Kind::text:
        put_record_type(out, RecordType::object_string);
        put_int32(out, id);
        put_text(out, r.members[k].second);
        break;
      case MemberForm::Kind::null:
        put_record_type(out, RecordType::object_null);
        break;
      case MemberForm::Kind::reference:
        put_record_type(out, RecordType::member_reference);
        put_int32(out, static_cast<std::int32_t>(first_string_id + forms[k].target));
        break;
    }
  }

  put_record_type(out, RecordType::message_end);
  return out;
}

DecodeResult decode(std::string_view bytes) {
  try {
    return {parse(bytes), {}};
  } catch (const Malformed& e) {
    return {std::nullopt, e.reason};
  }
}

}  // namespace gv::format
