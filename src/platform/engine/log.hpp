#pragma once
// The debug log: ordered entries with their exact texts. A sink, such as the console of the
// command line, sees each entry as it is written. Error entries have their control characters
// escaped, so every entry is one line whatever text a failure quotes; info entries are kept
// byte for byte, as the components write them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gv {

enum class LogLevel { info, error };

struct LogEntry {
  LogLevel level;
  std::string text;
  std::uint64_t frame;  // frame during which the entry was written
};

// Control characters (line breaks, NUL, escape, DEL) written as "\n", "\r", "\t" or "\xHH".
std::string escape_controls(std::string_view text);

// Texts quoted in messages come from files and labels of any size: at most this many bytes of
// one are shown.
constexpr std::size_t kQuotedBytes = 200;
// `text` in double quotes for a message: control characters escaped, and cut after kQuotedBytes
// bytes (at a character boundary) with its full length noted: "abc..." (123456 bytes).
std::string quoted_text(std::string_view text);

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  void info(std::string text) { write(LogLevel::info, std::move(text)); }
  void error(std::string text) { write(LogLevel::error, escape_controls(text)); }

  const std::vector<LogEntry>& entries() const { return entries_; }
  void set_sink(Sink sink) { sink_ = std::move(sink); }
  void set_frame(std::uint64_t frame) { frame_ = frame; }

 private:
  void write(LogLevel level, std::string text) {
    entries_.push_back({level, std::move(text), frame_});
    if (sink_) sink_(entries_.back());
  }

  std::vector<LogEntry> entries_;
  Sink sink_;
  std::uint64_t frame_ = 0;
};

}  // namespace gv
