/*
 * Pins the byte layout of the records from both sides: encode must give exact bytes, and decode
 * must read them back or name the byte where it stopped. One record written out by hand anchors
 * the offsets; patched() alters copies of it, while Stream and prologue() build other files piece
 * by piece. The tests go from round trips over length prefixes and member limits to truncated and
 * malformed input. Many expected errors quote offsets in the example, so a change to its bytes
 * shifts them.
 */
#include "storage/format/record_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gv::format {
namespace {

// "/Level1.fun" holding the coins "150", written out byte by byte.
std::string worked_example() {
  // Offsets that later tests use: library record at 17, its name length at 22, class record at 93,
  // class name length at 98, member count at 110, member type at 120, string record at 125, its id
  // at 126, text length at 130, message end at 134; 135 bytes in all. The four-byte numbers are
  // stored low byte first.
  const std::vector<std::uint8_t> bytes = {
      0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
      0x0C, 0x02, 0x00, 0x00, 0x00, 0x46,                                                                    // library
      'A', 's', 's', 'e', 'm', 'b', 'l', 'y', '-', 'C', 'S', 'h', 'a', 'r', 'p', ',', ' ', 'V', 'e', 'r', 's', 'i', 'o',
      'n', '=', '0', '.', '0', '.', '0', '.', '0', ',', ' ', 'C', 'u', 'l', 't', 'u', 'r', 'e', '=', 'n', 'e', 'u', 't',
      'r', 'a', 'l', ',', ' ', 'P', 'u', 'b', 'l', 'i', 'c', 'K', 'e', 'y', 'T', 'o', 'k', 'e', 'n', '=', 'n', 'u', 'l',
      'l', 0x05, 0x01, 0x00, 0x00, 0x00, 0x0B,  // class with members and types, object 1
      'P', 'l', 'a', 'y', 'e', 'r', '_', 'd', 'a', 't', 'a', 0x01, 0x00, 0x00, 0x00, 0x05, 'c', 'o', 'i', 'n', 's',
      0x01, 0x02, 0x00, 0x00, 0x00, 0x06, 0x03, 0x00, 0x00, 0x00, 0x03, '1', '5', '0',  // string
                                                                                        // object 3
      0x0B};                                                                            // message end
  return {bytes.begin(), bytes.end()};
}

const Record coins_150{"Player_data", {{"coins", "150"}}};

// Hand-assembled streams, for the forms the writer never produces and for broken files.
struct Stream {
  std::string bytes;

  // The builders append and return the stream, so calls chain in file order. Nothing is checked:
  // ids, lengths and order are up to the test, which is what lets it build broken files.
  Stream& u8(int b) {
    bytes.push_back(static_cast<char>(b));
    return *this;
  }
  Stream& i32(std::int32_t v) {
    // The cast to unsigned gives negative numbers a plain bit pattern to shift: -1 becomes FF FF
    // FF FF, 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) u8(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Stream& str(std::string_view s) {
    // Writes seven bits per byte, low group first, with 0x80 set while more follow. A length of
    // 300 gives AC 02, since 300 = 2 * 128 + 44 and 44 | 0x80 = 0xAC. The loop has no end
    // condition, so an empty text still writes its single zero byte.
    for (auto n = static_cast<std::uint32_t>(s.size());; n >>= 7) {
      if (n < 0x80) {
        u8(static_cast<int>(n));
        break;
      }
      u8(static_cast<int>((n & 0x7F) | 0x80));
    }
    bytes.append(s);
    return *this;
  }
  Stream& string_object(std::int32_t id, std::string_view text) { return u8(0x06).i32(id).str(text); }
  Stream& reference(std::int32_t id) { return u8(0x09).i32(id); }
  Stream& null() { return u8(0x0A); }
  Stream& end() { return u8(0x0B); }
};

// Header, library and class record: everything up to the first member record.
Stream prologue(std::string_view class_name, const std::vector<std::string>& member_names) {
  // Ids 1 and 2 go to the class object and the library, so 3 is the first one free for a string.
  Stream s;
  s.u8(0x00).i32(1).i32(-1).i32(1).i32(0);
  s.u8(0x0C).i32(2).str(library_name);
  s.u8(0x05).i32(1).str(class_name).i32(static_cast<std::int32_t>(member_names.size()));
  for (const auto& name : member_names) s.str(name);
  for (std::size_t i = 0; i < member_names.size(); ++i) s.u8(0x01);
  s.i32(2);
  return s;
}

// Two members make room for references and for ids that clash. The prologue is 140 bytes long, so
// the first member record starts at byte 140, and after a one-letter string of 7 bytes the second
// starts at 147.
Stream level_data() { return prologue("Level_Data", {"Levelname", "Totalcoins"}); }

// By default the replacement overwrites as many bytes as it has, so later offsets hold. Passing
// replaced = 1 swaps the one-byte length at 130 for a longer prefix and lets the file grow.
std::string patched(std::size_t offset, std::string_view replacement, std::size_t replaced = std::string::npos) {
  std::string bytes = worked_example();
  return bytes.replace(offset, replaced == std::string::npos ? replacement.size() : replaced, replacement);
}

TEST(RecordFormat, WritesTheWorkedExampleByteForByte) {
  // The bytes are compared as well because a round trip alone would pass if encode and decode
  // shared a mistake.
  EXPECT_EQ(encode(coins_150), worked_example());
  const DecodeResult read = decode(worked_example());
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.record, coins_150);
  EXPECT_EQ(encode(Record{"Level_Data", {{"Levelname", "Level3"}, {"Totalcoins", "450"}}}),
            level_data().string_object(3, "Level3").string_object(4, "450").end().bytes);
}

struct RecordType {
  const char* class_name;
  std::vector<const char*> members;
};

const std::vector<RecordType> record_types = {
    {"Player_data", {"coins"}},
    {"Level_Data", {"Levelname", "Totalcoins"}},
    {"save_Level_numbers_data", {"Levelname"}},
    {"Zone_data", {"zonename"}},
    {"intro_anime_data", {"introanime"}},
    {"Graphics_Data", {"graphictext"}},
    {"movespeed_data", {"movespeed"}},
    {"Savemovespeed2data", {"movespeed2"}},
    {"TripleJumpdata", {"TripleJump"}},
    {"SaveJetpackdata", {"Jetpackspeed"}},
    {"Bulletpowerdata", {"bullet"}},
    {"SaveProjectilespeeddata", {"projectilespeed"}},
    {"Savedoubleprojectiledata", {"doubleprojectile"}},
    {"Dash_Power_data", {"Dash_Power"}},
    {"Unlock7shop_data", {"levelname"}},
    {"Savetounlock12data", {"Projectilespeed"}},
};

TEST(RecordFormat, EveryRecordTypeRoundTripsItsTexts) {
  // The lengths 128 and 16387 need length prefixes of two and three bytes; the third text has
  // characters of more than one byte.
  const std::vector<std::string> texts = {
      "", "150", "Zöne ☃ 雪 — niveau", std::string(128, 'x'), std::string(16384 + 3, 'y'),
  };
  for (const auto& type : record_types) {
    for (const auto& text : texts) {
      Record r{type.class_name, {}};
      // Later members get a marked text, so swapped members cannot pass.
      for (std::size_t i = 0; i < type.members.size(); ++i)
        r.members.emplace_back(type.members[i], std::string(i, '#') + text);
      const DecodeResult read = decode(encode(r));
      EXPECT_EQ(read.error, "") << type.class_name << " with a text of " << text.size() << " bytes";
      EXPECT_EQ(read.record, r) << type.class_name << " with a text of " << text.size() << " bytes";
    }
  }
  // Class and member names use the same length prefix as texts.
  const Record long_names{std::string(300, 'C') + "é", {{std::string(20000, 'm'), "1"}, {"", "2"}}};
  EXPECT_EQ(decode(encode(long_names)).record, long_names);
}

TEST(RecordFormat, LengthPrefixIsSevenBitGroupsLowFirst) {
  // The lengths after 0 lie on both sides of the limits where the prefix grows: 2^7, 2^14 and
  // 2^21. 16384 has its only set bit in the third group, hence 80 80 01.
  const struct {
    std::size_t length;
    std::string prefix;
  } cases[] = {
      {0, std::string(1, '\0')},     {127, "\x7F"},           {128, "\x80\x01"},
      {16383, "\xFF\x7F"},           {16384, "\x80\x80\x01"}, {2097151, "\xFF\xFF\x7F"},
      {2097152, "\x80\x80\x80\x01"},
  };
  for (const auto& c : cases) {
    const Record r{"Player_data", {{"coins", std::string(c.length, '7')}}};
    const std::string bytes = encode(r);
    // 130 bytes come before the text's length prefix and one message-end byte follows the text:
    // for an empty text 130 + 1 + 0 + 1 = 132. A wrong size ends the test here, before substr
    // could start past the end.
    ASSERT_EQ(bytes.size(), 130 + c.prefix.size() + c.length + 1) << c.length;
    EXPECT_EQ(bytes.substr(130, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(decode(bytes).record, r) << c.length;
  }
}

TEST(RecordFormat, WriterRefusesMemberCountsTheReaderWouldRefuse) {
  EXPECT_THROW(encode(Record{"Player_data", {}}), std::invalid_argument);
  Record many{"Player_data", {}};
  // Runs one past the limit, to 17 members, so that pop_back() leaves exactly 16, the largest
  // count that must still pass.
  for (std::size_t i = 0; i <= max_members; ++i) many.members.emplace_back("m" + std::to_string(i), "");
  EXPECT_THROW(encode(many), std::invalid_argument);
  many.members.pop_back();
  EXPECT_EQ(decode(encode(many)).record, many);
}

// Forms another writer may use for a text member, and ids it may pick.
TEST(RecordFormat, ReadsNullMembersAndReferencesToEarlierStrings) {
  // A null member reads as an empty text, so the two cannot be told apart afterwards. String ids
  // need not rise: 9 may come before 5. A reference to 3 yields that string's text again, and text
  // bytes pass through even when they are not UTF-8.
  const struct {
    const char* name;
    std::string bytes;
    Record expected;
  } cases[] = {
      {"second member refers to the first",
       level_data().string_object(3, "Level3").reference(3).end().bytes,
       {"Level_Data", {{"Levelname", "Level3"}, {"Totalcoins", "Level3"}}}},
      {"null first member",
       level_data().null().string_object(3, "450").end().bytes,
       {"Level_Data", {{"Levelname", ""}, {"Totalcoins", "450"}}}},
      {"null second member",
       level_data().string_object(3, "Level3").null().end().bytes,
       {"Level_Data", {{"Levelname", "Level3"}, {"Totalcoins", ""}}}},
      {"null only member", prologue("Player_data", {"coins"}).null().end().bytes, {"Player_data", {{"coins", ""}}}},
      {"ids out of order",
       level_data().string_object(9, "a").string_object(5, "b").end().bytes,
       {"Level_Data", {{"Levelname", "a"}, {"Totalcoins", "b"}}}},
      {"reference to an empty string",
       level_data().string_object(3, "").reference(3).end().bytes,
       {"Level_Data", {{"Levelname", ""}, {"Totalcoins", ""}}}},
      {"bytes that are not UTF-8",
       prologue("Player_data", {"coins"}).string_object(3, "\xFF\xC0").end().bytes,
       {"Player_data", {{"coins", "\xFF\xC0"}}}},
  };
  for (const auto& c : cases) {
    const DecodeResult read = decode(c.bytes);
    EXPECT_EQ(read.error, "") << c.name;
    EXPECT_EQ(read.record, c.expected) << c.name;
  }
}

TEST(RecordFormat, EveryTruncationFailsCleanly) {
  // The second file is also cut inside a two-byte length prefix and a reference, the third inside
  // a three-byte prefix and after a null member.
  const std::string files[] = {
      worked_example(),
      level_data().string_object(3, std::string(200, 'L')).reference(3).end().bytes,
      level_data().null().string_object(3, std::string(16400, 'c')).end().bytes,
  };
  for (const auto& file : files) {
    ASSERT_TRUE(decode(file).record);
    // n stops one short of the size, so each proper prefix is tried, the empty one included.
    for (std::size_t n = 0; n < file.size(); ++n) {
      const DecodeResult read = decode(std::string_view(file).substr(0, n));
      EXPECT_FALSE(read.record) << "cut at " << n;
      EXPECT_EQ(read.error.rfind("truncated at byte ", 0), 0u) << "cut at " << n << ": " << read.error;
    }
  }
  EXPECT_EQ(decode(worked_example().substr(0, 130)).error, "truncated at byte 130 (text length)");
  // The error names the byte of the length, 22, not the end of the data: the name starts at 23, so
  // 57 - 23 = 34 bytes are left.
  EXPECT_EQ(decode(worked_example().substr(0, 57)).error,
            "truncated at byte 22 (library name: 70 bytes claimed, 34 left)");
  EXPECT_EQ(decode(worked_example().substr(0, 112)).error, "truncated at byte 110 (member count)");
}

TEST(RecordFormat, RefusesMalformedFilesWithAReason) {
  // The file has 1249 bytes, yet its 16 members would expand to 16 * 1000 = 16000 bytes of text,
  // past twice the file size, 2498.
  Stream expanding = prologue("Player_data", std::vector<std::string>(max_members, "m"));
  expanding.string_object(3, std::string(1000, 'z'));
  for (std::size_t i = 1; i < max_members; ++i) expanding.reference(3);
  expanding.end();
  // A literal "\0" turned into a string_view would be empty and patch nothing, so the zero byte
  // needs a string that knows its length.
  const std::string zero(1, '\0');

  // A count of 9 is refused early because each member needs at least three bytes (name length,
  // type, record), 27 in all, with 135 - 114 = 21 left. The prefix FF FF FF FF 07 is 2^31-1, which
  // passes the limit and then fails for want of bytes; with 0F at the end it is 2^32-1 and fails
  // on the limit.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // part of the error
  } cases[] = {
      {"empty file", "", "truncated at byte 0 (serialization header)"},
      {"header record type flipped", patched(0, "\x01"), "unexpected record type 0x01 at byte 0"},
      {"root id 2", patched(1, "\x02"), "root id 2 at byte 1 (expected 1)"},
      {"header id 0", patched(5, std::string(4, '\0')), "header id 0 at byte 5 (expected -1)"},
      {"major version 2", patched(9, "\x02"), "major version 2 at byte 9"},
      {"minor version 1", patched(13, "\x01"), "minor version 1 at byte 13"},
      {"library record type flipped", patched(17, "\x0D"), "unexpected record type 0x0D at byte 17"},
      {"library id 3", patched(18, "\x03"), "library id 3 at byte 18"},
      {"other library name", patched(23, "B"), "unknown library name at byte 22"},
      {"class record without types", patched(93, "\x04"), "unexpected record type 0x04 at byte 93"},
      {"class object id 2", patched(94, "\x02"), "object id 2 at byte 94 (expected 1)"},
      {"class name length past the end", patched(98, "\x7F"),
       "truncated at byte 98 (class name: 127 bytes claimed, 36 left)"},
      {"no members", patched(110, zero), "member count 0 at byte 110 outside 1..16"},
      {"17 members", patched(110, "\x11"), "member count 17 at byte 110 outside 1..16"},
      {"negative member count", patched(110, "\xFF\xFF\xFF\xFF"), "member count -1 at byte 110"},
      {"huge member count", patched(110, "\xFF\xFF\xFF\x7F"), "member count 2147483647 at byte 110"},
      {"member count the bytes cannot hold", patched(110, "\x09"),
       "truncated at byte 110 (9 members need at least 27 bytes, 21 left)"},
      {"primitive member type", patched(120, zero), "member type 0 at byte 120 (expected 1, string)"},
      {"object member type", patched(120, "\x02"), "member type 2 at byte 120"},
      {"class in library 3", patched(121, "\x03"), "library id 3 at byte 121"},
      {"member record type flipped", patched(125, "\x07"), "unexpected record type 0x07 at byte 125"},
      {"nested class as member", patched(125, "\x05"), "unexpected record type 0x05 at byte 125"},
      {"string with the class object's id", patched(126, "\x01"), "duplicate object id 1 at byte 125"},
      {"string with the library's id", patched(126, "\x02"), "duplicate object id 2 at byte 125"},
      {"string id 0", patched(126, zero), "has id 0, not positive"},
      {"negative string id", patched(126, "\xFB\xFF\xFF\xFF"), "has id -5, not positive"},
      {"text length past the end", patched(130, "\x05"), "truncated at byte 130 (text: 5 bytes claimed, 4 left)"},
      {"length of six bytes", patched(130, "\x80\x80\x80\x80\x80\x01", 1), "text length at byte 130 runs over 5 bytes"},
      {"length above INT32_MAX", patched(130, "\xFF\xFF\xFF\xFF\x0F", 1), "text length at byte 130 exceeds 2^31-1"},
      {"length of INT32_MAX", patched(130, "\xFF\xFF\xFF\xFF\x07", 1), "2147483647 bytes claimed, 4 left"},
      {"no message end", patched(134, "\x0C"), "unexpected record type 0x0C at byte 134 (expected message end)"},
      {"trailing byte", worked_example() + '\x0B', "1 trailing byte at byte 135 after the message end"},
      {"duplicate string id", level_data().string_object(3, "a").string_object(3, "b").end().bytes,
       "duplicate object id 3 at byte 147"},
      {"forward reference", level_data().reference(4).string_object(4, "x").end().bytes,
       "reference at byte 140 to id 4, no string before it"},
      {"reference to the class object", level_data().string_object(3, "a").reference(1).end().bytes,
       "reference at byte 147 to the class object, not a string"},
      {"reference to the library", level_data().string_object(3, "a").reference(2).end().bytes,
       "to the library, not a string"},
      {"reference to an unknown id", level_data().string_object(3, "a").reference(99).end().bytes,
       "to id 99, no string before it"},
      {"fewer member records than members", level_data().string_object(3, "a").end().bytes,
       "unexpected record type 0x0B at byte 147 (expected a string, reference or null member)"},
      {"more member records than members",
       prologue("Player_data", {"coins"}).string_object(3, "1").string_object(4, "2").end().bytes,
       "(expected message end)"},
      {"null run instead of a null", level_data().u8(0x0D).u8(2).end().bytes,
       "unexpected record type 0x0D at byte 140"},
      {"references expanding one text", expanding.bytes, "expands the record past twice the file size"},
  };
  for (const auto& c : cases) {
    const DecodeResult read = decode(c.bytes);
    EXPECT_FALSE(read.record) << c.name;
    // Searches rather than compares, so a row may give just the telling part of the message.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": got \"" << read.error << '"';
  }
}

}  // namespace
}  // namespace gv::format
