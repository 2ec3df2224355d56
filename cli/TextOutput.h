// The output formats: lines of Windows-1252 characters, with their colours where the format
// shows them, turned into bytes in large buffered writes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "cli/CliOptions.h"
#include "cli/OutputTarget.h"
#include "colour/ColorConv.h"

namespace gw::cli {

class TextOutput {
 public:
  virtual ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Whether Line needs the characters' colours.
  virtual bool NeedsColour() const { return false; }
  // Before the first line; `title` (UTF-8) names the picture where the format has a title.
  virtual void Begin(std::string_view /*title*/) {}
  // One line of text art; `colours` holds one colour per character when NeedsColour().
  virtual void Line(std::string_view chars, const TColor* colours) = 0;
  // After the last line: writes what is still buffered.
  virtual void End() { Flush(); }

 protected:
  explicit TextOutput(OutputTarget& target);
  // Room for at least `bytes` more bytes at Cursor().
  char* Reserve(std::size_t bytes);
  void Advance(char* end) { used_ = std::size_t(end - buffer_.get()); }
  void Append(std::string_view text);
  void Flush();

 private:
  OutputTarget& target_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

std::unique_ptr<TextOutput> MakeTextOutput(OutputFormat format, OutputTarget& target);

}  // namespace gw::cli
