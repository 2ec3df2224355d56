// What Copy puts on the clipboard: the selection as plain text, taken at once, and as HTML
// with its colours, built only when a program asks for it. A whole conversion is tens of
// millions of characters; building every flavour up front froze the window for seconds and
// held gigabytes for a flavour that nobody may ever paste.
#pragma once

#include <QMimeData>
#include <optional>

#include "text/TextModel.h"

namespace gw {

class ClipboardData : public QMimeData {
  Q_OBJECT

 public:
  // Above this many characters the HTML flavour is not offered at all. With a colour per
  // character it takes some 30 bytes per character, so this is about 30 MB of HTML: the
  // most that word processors and browsers still paste in a few seconds. Larger art would
  // hang the receiving program, or be refused by it, and is better pasted as plain text.
  static constexpr std::int64_t kHtmlLimit = 1'000'000;

  // The selection [start, end) of `model`, as it is now.
  static ClipboardData* Of(const TextModel& model, std::int64_t start, std::int64_t end);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // How many times the HTML flavour has been built.
  int HtmlBuilds() const { return htmlBuilds_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  ClipboardData() = default;

  QByteArray utf8_;
  // Only while HTML is offered; what the HTML is built from.
  std::optional<ColouredRange> coloured_;
  mutable int htmlBuilds_ = 0;
};

}  // namespace gw
