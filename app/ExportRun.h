// One export of the pane's art to a file, run on a thread of its own so that the window keeps
// answering while a large image is drawn and compressed. It writes a copy of the art, taken
// when it starts, so the pane may be edited or converted meanwhile; a stopped or failed export
// leaves the file as it was.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/RunAside.h"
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
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // From any thread; the export ends at its next line, the file untouched.
  void RequestStop() { aside_.RequestStop(); }
  // Lines written of all the art's lines.
  const RunControl& Control() const { return aside_.Control(); }

  // Waits for the thread. Afterwards: whether it was stopped, and its error (none after a stop).
  void Join() { aside_.Join(); }
  bool Stopped() const { return aside_.Stopped(); }
  std::exception_ptr Error() const { return aside_.Error(); }

  // A copy of the art as the export writes it.
  static std::unique_ptr<const TextModel> Copy(const TextModel& art);

 private:
  void Run(RunControl& control);

  const std::string path_;
  const ExportFormat format_;
  const int scale_;
  const std::unique_ptr<const TextModel> art_;
  const std::shared_ptr<const GlyphRasteriser> font_;
  const std::string title_;
  const std::function<void()> ended_;
  // Last: started once everything the export reads is in place, and stopped and joined when the
  // ExportRun goes, before anything the export reads.
  RunAside aside_;
};

}  // namespace gw
