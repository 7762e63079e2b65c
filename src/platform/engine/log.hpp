#pragma once
// The debug log: ordered entries with their exact texts. Every entry is kept in memory (tests read
// them back); a sink, such as the console of the command line, sees each entry as it is written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gv {

enum class LogLevel { info, error };

struct LogEntry {
  LogLevel level;
  std::string text;
  std::uint64_t frame;  // frame during which the entry was written
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  void info(std::string text) { write(LogLevel::info, std::move(text)); }
  void error(std::string text) { write(LogLevel::error, std::move(text)); }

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
