#include "app/ClipboardData.h"

#include <new>

namespace gw {

namespace {

const QString kPlain = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");

}  // namespace

ClipboardData* ClipboardData::Of(const TextModel& model, std::int64_t start, std::int64_t end) {
  auto* data = new ClipboardData;
  model.Widen(start, end);
  data->model_ = &model;
  data->start_ = start;
  data->end_ = end;
  return data;
}

void ClipboardData::Detach() {
  if (own_) return;
  own_ = CopyRange(*model_, start_, end_);
  model_ = nullptr;
}

QStringList ClipboardData::formats() const { return {kPlain, kHtml}; }

bool ClipboardData::hasFormat(const QString& mimeType) const { return mimeType == kPlain || mimeType == kHtml; }

QVariant ClipboardData::retrieveData(const QString& mimeType, QMetaType) const {
  if (mimeType != kPlain && mimeType != kHtml) return {};
  // Asked for from inside Qt's handling of another program's request, where an exception must
  // not travel: without memory for a flavour, that program gets none of it and can ask for the
  // other.
  try {
    // UTF-8 bytes either way, built in place; QMimeData turns them into a string where one is
    // asked for.
    QByteArray bytes;
    if (mimeType == kPlain) {
      if (own_) {
        bytes.resize(qsizetype(Cp1252AsUtf8Length(own_->bytes)));
        WriteCp1252AsUtf8(own_->bytes, bytes.data());
      } else {
        bytes.resize(qsizetype(RangeUtf8Length(*model_, start_, end_)));
        RangeToUtf8(*model_, start_, end_, bytes.data());
      }
      return bytes;
    }
    ++htmlBuilds_;
    std::optional<ColouredRange> taken;
    const ColouredRange& range = own_ ? *own_ : taken.emplace(CopyRange(*model_, start_, end_));
    bytes.resize(qsizetype(ColouredRangeHtmlLength(range)));
    ColouredRangeToHtml(range, bytes.data());
    return bytes;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace gw
