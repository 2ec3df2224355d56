// Test doubles for the conversion: a text view and option values that record what the engine
// asks of them, in one shared log so the order of reads and view calls shows.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "convert/OptionReader.h"
#include "convert/TextView.h"
#include "options/OptionValues.h"

namespace gw::test {

struct RecordingTextView : TextView {
  explicit RecordingTextView(std::vector<std::string>* sharedLog = nullptr) : log(sharedLog ? sharedLog : &ownLog) {}
  RecordingTextView(const RecordingTextView&) = delete;  // `log` may point into the object

  void Clear() override {
    log->push_back("clear");
    lines.clear();
  }
  void AppendLine(std::string_view line) override {
    log->push_back("line");
    lines.emplace_back(line);
  }
  void SelectCharacter(std::int64_t position) override {
    log->push_back("select");
    selected.push_back(position);
  }
  void SetSelectionColour(TColor colour) override {
    log->push_back("colour");
    colours.push_back(colour);
  }
  bool CanColourDirectly() const override { return direct; }
  void ColourCharacter(std::int64_t line, std::int64_t column, TColor colour) override {
    log->push_back("colour-direct");
    directColours.emplace_back(line, column, colour);
  }

  std::vector<std::string> ownLog;
  std::vector<std::string>* log;
  std::vector<std::string> lines;
  std::vector<std::int64_t> selected;
  std::vector<TColor> colours;
  std::vector<std::tuple<std::int64_t, std::int64_t, TColor>> directColours;
  bool direct = false;
};

struct RecordingOptions : OptionReader {
  explicit RecordingOptions(std::vector<std::string>* sharedLog = nullptr) : log(sharedLog ? sharedLog : &ownLog) {}
  RecordingOptions(const RecordingOptions&) = delete;  // `log` may point into the object

  std::string AvailableCharacters() const override {
    log->push_back("read characters");
    return values.availableCharacters;
  }
  bool Colour() const override {
    log->push_back("read colour");
    return values.colour;
  }
  int HorizontalShrink() const override {
    log->push_back("read horizontal");
    return values.horizontalShrink;
  }
  int VerticalShrink() const override {
    log->push_back("read vertical");
    return values.verticalShrink;
  }
  int Contrast() const override {
    log->push_back("read contrast");
    return values.contrast;
  }

  OptionValues values;
  std::vector<std::string> ownLog;
  std::vector<std::string>* log;
};

}  // namespace gw::test
