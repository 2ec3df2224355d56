// What Copy and the primary selection offer other programs: a range of the pane's text as plain
// text and as HTML with each character's colour, both built only when a program asks, at any
// size. A whole conversion is tens of millions of characters; building every flavour up front
// froze the window for seconds and held gigabytes for a flavour that nobody may ever paste.
//
// Until then the range is read from the pane's own text, which costs nothing at Copy or Select
// All. The pane detaches the data (it takes its own copy of the range) before that text
// changes or goes, so a program always receives what was selected at the time.
#pragma once

#include <QMimeData>
#include <cstdint>
#include <memory>

#include "text/TextModel.h"

namespace gw {

class ClipboardData : public QMimeData {
  Q_OBJECT

 public:
  // The range [start, end) of `model`, which must stay unchanged until Detach.
  static ClipboardData* Of(const TextModel& model, std::int64_t start, std::int64_t end);

  // Copies the range, so that the model may change or go.
  void Detach();
  bool Detached() const { return own_ != nullptr; }

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // How many times the HTML flavour has been built.
  int HtmlBuilds() const { return htmlBuilds_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  ClipboardData() = default;

  // The pane's text and the range in it; once detached, the range's own copy and all of it.
  const TextModel* model_ = nullptr;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  std::unique_ptr<TextModel> own_;
  mutable int htmlBuilds_ = 0;
};

}  // namespace gw
