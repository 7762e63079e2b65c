// Feeds arbitrary bytes to the record reader. Besides crashes and sanitizer reports it checks:
// a result is either a record or an error, never both or neither; an accepted record writes and
// reads back unchanged; and references cannot inflate a record beyond twice the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/format/record_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const gv::format::DecodeResult result = gv::format::decode(bytes);
  if (result.record.has_value() == !result.error.empty()) std::abort();
  if (!result.record) return 0;

  const gv::format::Record& record = *result.record;
  std::size_t decoded = record.class_name.size();
  for (const auto& [name, text] : record.members) decoded += name.size() + text.size();
  if (decoded > 2 * size) std::abort();

  const gv::format::DecodeResult again = gv::format::decode(gv::format::encode(record));
  if (!again.record || *again.record != record) std::abort();
  return 0;
}
