#pragma once
// The debug log: ordered entries with their exact texts. A sink, such as the console of the
// command line, sees each entry as it is written; a bounded window of the latest is kept. Error entries have their
// control characters escaped, so every entry is one line whatever text a failure quotes; info entries are kept byte for
// byte, as the components write them.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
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

bool has_controls(std::string_view text);
// Control characters (line breaks, NUL, escape, DEL) written as "\n", "\r", "\t" or "\xHH".
std::string escape_controls(std::string_view text);

// Texts quoted in messages come from files and labels of any size: at most this many bytes of
// one are shown.
constexpr std::size_t kQuotedBytes = 200;
// `text` in double quotes for a message: control characters escaped, and cut after kQuotedBytes
// bytes (at a character boundary) with its full length noted: "abc..." (123456 bytes).
std::string quoted_text(std::string_view text);
// An object's name in single quotes for an error entry, cut like quoted_text: a scene may name an
// object with a whole file's worth of text, and a failure repeated every frame would quote it each time.
std::string quoted_name(std::string_view name);

// An expectation about more entries than the log still keeps.
struct LogWindowExceeded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Entries go to the sink as they are written; the log itself keeps only the latest `kept` of
// them, and no more than `kept_bytes` of text (the latest entry always), so a game that fails every
// frame for hours, with long texts or not, runs in the same memory as one that fails once.
class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;
  // Far more than one scenario step or test looks at, and a few megabytes at most.
  static constexpr std::size_t kDefaultKept = 10000;
  static constexpr std::size_t kDefaultKeptBytes = std::size_t{16} << 20;

  explicit Log(std::size_t kept = kDefaultKept, std::size_t kept_bytes = kDefaultKeptBytes)
      : kept_(kept == 0 ? 1 : kept), kept_bytes_(kept_bytes) {}

  void info(std::string text) { write(LogLevel::info, std::move(text)); }
  void error(std::string text) { write(LogLevel::error, has_controls(text) ? escape_controls(text) : std::move(text)); }

  // How many entries were written since the log began; entry numbers count from 0.
  std::uint64_t written() const { return first_ + entries_.size(); }
  // The number of the oldest entry still kept.
  std::uint64_t first_kept() const { return first_; }
  std::size_t kept() const { return kept_; }
  std::size_t kept_bytes() const { return kept_bytes_; }
  // The kept entries, oldest first.
  const std::deque<LogEntry>& entries() const { return entries_; }
  // Every entry from number `from` on. LogWindowExceeded when some of them are no longer kept:
  // looking at fewer lines than were written would pass where it should not.
  std::vector<LogEntry> since(std::uint64_t from) const;

  void set_sink(Sink sink) { sink_ = std::move(sink); }
  void set_frame(std::uint64_t frame) { frame_ = frame; }

 private:
  void write(LogLevel level, std::string text) {
    bytes_ += text.size();
    entries_.push_back({level, std::move(text), frame_});
    while (entries_.size() > kept_ || (bytes_ > kept_bytes_ && entries_.size() > 1)) {
      bytes_ -= entries_.front().text.size();
      entries_.pop_front();
      ++first_;
    }
    if (sink_) sink_(entries_.back());
  }

  std::deque<LogEntry> entries_;
  std::size_t kept_;
  std::size_t kept_bytes_;
  std::size_t bytes_ = 0;  // text bytes of the kept entries
  std::uint64_t first_ = 0;
  Sink sink_;
  std::uint64_t frame_ = 0;
};

}  // namespace gv
