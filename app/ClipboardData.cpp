#include "app/ClipboardData.h"

#include <new>

namespace gw {

namespace {

const QString kPlain = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");

}  // namespace

ClipboardData* ClipboardData::Of(const TextModel& model, std::int64_t start, std::int64_t end) {
  auto* data = new ClipboardData;
  // Sized once and filled in place: no second copy of the text, and no growth on the way.
  data->utf8_.resize(qsizetype(RangeUtf8Length(model, start, end)));
  RangeToUtf8(model, start, end, data->utf8_.data());
  model.Widen(start, end);
  if (end - start <= kHtmlLimit) data->coloured_ = CopyRange(model, start, end);
  return data;
}

QStringList ClipboardData::formats() const {
  QStringList list{kPlain};
  if (coloured_) list << kHtml;
  return list;
}

bool ClipboardData::hasFormat(const QString& mimeType) const {
  return mimeType == kPlain || (coloured_ && mimeType == kHtml);
}

QVariant ClipboardData::retrieveData(const QString& mimeType, QMetaType) const {
  // UTF-8 bytes either way; QMimeData turns them into a string where one is asked for.
  if (mimeType == kPlain) return utf8_;
  if (mimeType != kHtml || !coloured_) return {};
  ++htmlBuilds_;
  // Asked for from inside Qt's handling of another program's request, where an exception must
  // not travel: without memory for the HTML, that program gets none and can take the text.
  try {
    return QByteArray::fromStdString(ColouredRangeAsHtml(*coloured_));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace gw
