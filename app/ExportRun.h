// One export of the pane's art to a file, run on a thread of its own so that the window keeps
// answering while a large image is drawn and compressed. It writes a copy of the art, taken
// when it starts, so the pane may be edited or converted meanwhile; a stopped or failed export
// leaves the file as it was.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "convert/RunControl.h"
#include "export/ArtWriter.h"
#include "platform/Concurrency.h"
#include "platform/GlyphRasteriser.h"
#include "text/TextModel.h"

namespace gw {

class ExportRun {
 public:
  // Starts writing `art` to `path` (a native file name). `ended` is called once, last, on the
  // export's thread (or on the calling thread when no thread can be had).
  ExportRun(std::string path, ExportFormat format, int scale, std::unique_ptr<const TextModel> art,
            std::shared_ptr<const GlyphRasteriser> font, std::string title, std::function<void()> ended);
  // Stops the export if it still goes and waits for its thread.
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // From any thread; the export ends at its next line, the file untouched.
  void RequestStop() { control_.RequestStop(); }
  // Lines written of all the art's lines.
  const RunControl& Control() const { return control_; }

  // Waits for the thread. Afterwards: whether it was stopped, and its error (none after a stop).
  void Join();
  bool Stopped() const { return stopped_; }
  std::exception_ptr Error() const { return error_; }

  // A copy of the art as the export writes it.
  static std::unique_ptr<const TextModel> Copy(const TextModel& art);

 private:
  void Run() noexcept;

  const std::string path_;
  const ExportFormat format_;
  const int scale_;
  const std::unique_ptr<const TextModel> art_;
  const std::shared_ptr<const GlyphRasteriser> font_;
  const std::string title_;
  const std::function<void()> ended_;
  RunControl control_;
  std::exception_ptr error_;
  bool stopped_ = false;
  std::optional<AsidePart> part_;  // last: started once everything it reads is in place
};

}  // namespace gw
