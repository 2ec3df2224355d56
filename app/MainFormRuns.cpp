// The main window's conversions: Convert and Live Update start a run aside on the settings of
// the moment; the art on show stays until the run's art takes its place.
#include <QMetaObject>
#include <QProgressBar>
#include <utility>

#include "app/ArtRun.h"
#include "app/ExportRun.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/GuardedConnect.h"

namespace gw {

void TMainForm::StartConversion(bool samePlace) {
  StopConversion();
  const std::uint64_t id = nextRunId_++;
  // The run reports from its own thread; the report is carried to this one, where it is
  // taken only while the window lives (the window waits for every run before it goes).
  auto ended = [this](std::uint64_t which) {
    QMetaObject::invokeMethod(
        this, [this, which] { Guard(this, [this, which] { RunEnded(which); }); }, Qt::QueuedConnection);
  };
  runTitle_ = pictureName_;
  runKeepsPlace_ = samePlace && artPicture_ == picture_;
  // The font is held by the request for as long as the run reads it, whatever the window
  // changes to meanwhile.
  RunRequest request{options_.CurrentSettings(), [font = font_]() -> const GlyphRasteriser& { return *font; },
                     *random_};
  run_ =
      std::make_unique<ArtRun>(id, picture_, std::move(request), Parallelism::OfMachine(), std::move(ended), shrunk_);
  runClock_.start();
  progressTimer_.start();
  UpdateActions();
  emit ConversionStarted();
}

void TMainForm::StopConversion() {
  if (!run_) return;
  run_->RequestStop();
  stopping_.push_back(std::move(run_));
  if (export_) return;  // the bar is the export's
  progressTimer_.stop();
  ConvertProgress->hide();
}

void TMainForm::RunEnded(std::uint64_t id) {
  if (!run_ || run_->Id() != id) {
    // A stopped run: nothing of it is shown, and its draws are not taken.
    for (auto it = stopping_.begin(); it != stopping_.end(); ++it)
      if ((*it)->Id() == id) {
        (*it)->Join();
        stopping_.erase(it);
        break;
      }
    return;
  }
  const std::unique_ptr<ArtRun> run = std::move(run_);
  run->Join();
  if (!export_) {
    progressTimer_.stop();
    ConvertProgress->hide();
  }
  UpdateActions();
  // The next run draws on from where this one left off, as if it had run in turn.
  random_.emplace(run->RandomAfter());
  // An error once the art has begun leaves the lines made so far on show; one before it
  // leaves the earlier text.
  if (run->Begun()) {
    RichEdit1->ShowArt(run->Art(), runKeepsPlace_ ? TextPane::ArtView::kSamePlace : TextPane::ArtView::kTopLeft);
    artTitle_ = runTitle_;
    artPicture_ = run->Picture();
  }
  if (run->Error()) Guard(this, [&] { std::rethrow_exception(run->Error()); });
  emit ConversionEnded();
}

void TMainForm::ShowProgress() {
  // An export under way has the bar; a conversion has it otherwise.
  const RunControl* shown = nullptr;
  if (export_ && exportClock_.elapsed() >= progressDelayMs_)
    shown = &export_->Control();
  else if (!export_ && run_ && runClock_.elapsed() >= progressDelayMs_)
    shown = &run_->Control();
  if (!shown) return;
  const RunControl& control = *shown;
  ConvertProgress->setRange(0, std::max(1, control.LinesTotal()));
  ConvertProgress->setValue(control.LinesDone());
  ConvertProgress->show();
}

void TMainForm::FollowOptions() {
  options_.SetCellAspect(font_->CellAspect());
  connect(&options_, &TOptionsForm::changed, this, &TMainForm::OptionsChanged);
}

void TMainForm::OptionsChanged() {
  // Quick changes in a row (a value typed digit by digit, an arrow held down) make one run.
  if (LiveUpdate1->isChecked() && loaded_ && !liveTimer_.isActive()) liveTimer_.start();
}

void TMainForm::LiveConvert() {
  if (LiveUpdate1->isChecked() && loaded_) StartConversion(true);
}

}  // namespace gw
