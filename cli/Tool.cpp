#include "cli/Tool.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Conversion.h"
#include "cli/Interrupts.h"
#include "cli/OutputTarget.h"
#include "cli/Terminal.h"
#include "convert/RunControl.h"
#include "platform/FontList.h"
#include "platform/Random.h"

namespace gw::cli {

int RunTool(CliOptions o, std::chrono::milliseconds progressDelay) {
  if (!o.fontFamily.empty()) o.fontFamily = FixedPitchFamilyNamed(o.fontFamily);
  RunControl control;
  // Made after the guard (its thread must inherit the blocked signals) and destroyed after it:
  // once the guard is gone no signal handling can reach for the bar.
  std::optional<ProgressBar> progress;
  std::optional<LinesOverBar> messages;
  InterruptGuard interrupts;
  // Opening a pipe waits for its reader, for as long as it takes: not under the guard's lock,
  // which a signal needs before it can end the run. Only the temporary's creation is held off.
  OutputTarget target(o.output);
  interrupts.RemoveOnInterrupt([&] { return target.MakeTemporary(); });
  if (o.table) {
    const std::string text = CharTableText(o.values.availableCharacters, o.values.coverage, o.fontFamily, o.fontSize);
    target.Write(text.data(), text.size());
  } else {
    // Art written to the same terminal shows its own progress, and a bar would land among its
    // lines.
    if (!o.quiet && StandardErrorIsTerminal() && !(o.output.empty() && StandardOutputIsTerminal())) {
      progress.emplace(control, STDERR_FILENO);
      messages.emplace(std::cerr, *progress);
      interrupts.TidyOnInterrupt([&progress] { progress->Erase(); });
      progress->Start(progressDelay);
    }
    Random random = o.seed ? Random(*o.seed) : Random::FromClock();
    const auto out = MakeArtWriter(o.format, target, {o.values.invert, std::max(o.scale, 1)});
    const Parallelism parallelism = o.threads == 0 ? Parallelism::OfMachine() : Parallelism{std::min(o.threads, 2)};
    RunParameters run{o.values, o.size, parallelism, o.autorotate, o.fontFamily, o.fontSize};
    run.control = &control;
    ConvertPicture(o.picture, run, random, *out);
  }
  target.Commit();
  interrupts.RemoveOnInterrupt("");
  return 0;
}

}  // namespace gw::cli
