// A conversion's lines into a text model of their own. The window converts into a fresh model
// and shows it only once the run has come far enough, so the art on show stays until then.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/LineSink.h"
#include "text/TextModel.h"

namespace gw {

class ArtSink : public LineSink {
 public:
  // `model` must outlive the sink; it is emptied when the run begins.
  explicit ArtSink(TextModel& model) : model_(model) {}

  void Begin(int width, int height, bool coloured) override;
  void Line(std::string_view chars, const TColor* colours) override;
  // A coloured run leaves its last character selected, where colouring the characters one
  // by one through the selection would leave it; an uncoloured one leaves the caret at the start.
  void End() override;

  // Whether the run got as far as its first line: from then on the model holds its art (in
  // full once End has been called).
  bool Begun() const { return begun_; }

 private:
  TextModel& model_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  bool coloured_ = false;
  bool begun_ = false;
};

}  // namespace gw
