#include "app/ClipboardData.h"

#include <new>

#include "export/ModelArt.h"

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
  own_ = std::make_unique<TextModel>();
  VisitModelLines(*model_, start_, end_, true, [&](std::string_view text, const TColor* colours) {
    if (colours)
      own_->AppendLine(text, colours);
    else
      own_->AppendLine(text);
  });
  // Each line was ended: the range's own text stops before the last line break.
  model_ = own_.get();
  start_ = 0;
  end_ = own_->Length() - 2;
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
    if (mimeType == kPlain)
      return WrittenInPlace<QByteArray>([this](ByteOutput& out) { WriteCopiedText(*model_, start_, end_, out); });
    ++htmlBuilds_;
    return WrittenInPlace<QByteArray>([this](ByteOutput& out) { WriteCopiedHtml(*model_, start_, end_, out); });
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace gw
