#include "content/MessageContentModel.h"

#include "content/InlineMarkdown.h"
#include "platform/Log.h"
#include "platform/Memory.h"

namespace zorva::content {

ImageSource imageSourceFor(const QString& url, QUrl* remote) {
  if (url.isEmpty()) return ImageSource::skeleton;
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return ImageSource::none;
  const QString scheme = parsed.scheme().toLower();
  if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty())
    return ImageSource::none;
  if (remote) *remote = parsed;
  return ImageSource::remote;
}

ImageSource agentImageSourceFor(const QString& url, QUrl* link) {
  if (url.isEmpty()) return ImageSource::skeleton;
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return ImageSource::none;
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("https") && !parsed.host().isEmpty()) {
    if (link) *link = parsed;
    return ImageSource::remote;
  }
  // A picture the agent wrote on this computer: a file link with an absolute
  // path and no host or query.
  if (scheme == QLatin1String("file") && parsed.host().isEmpty() && !parsed.hasQuery() &&
      parsed.path().startsWith(QLatin1Char('/'))) {
    if (link) *link = QUrl::fromLocalFile(parsed.toLocalFile());
    return ImageSource::local;
  }
  return ImageSource::none;
}

QUrl imageLinkFor(const QString& link) {
  if (link.isEmpty()) return {};
  const QUrl parsed(link, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (!parsed.isValid() || !web || parsed.host().isEmpty()) return {};
  return parsed;
}

bool CitationListModel::sync(const std::optional<QList<CitationSource>>& sources, qsizetype from) {
  static const QList<CitationSource> none;
  const QList<CitationSource>& now = sources ? *sources : none;
  const qsizetype before = rows_.size();
  const qsizetype common = std::min(before, now.size());
  from = std::clamp<qsizetype>(from, 0, common);
  while (from < common && rows_.at(from) == now.at(from)) ++from;
  if (from == common && before == now.size()) return false;
  for (qsizetype r = from; r < common; ++r) rows_[r] = now.at(r);
  if (from < common) Q_EMIT dataChanged(index(int(from)), index(int(common - 1)));
  if (now.size() < before) {
    beginRemoveRows({}, int(now.size()), int(before - 1));
    rows_.resize(now.size());
    endRemoveRows();
  } else if (now.size() > before) {
    beginInsertRows({}, int(before), int(now.size() - 1));
    rows_.append(now.mid(before));
    endInsertRows();
  }
  if (now.size() != before) Q_EMIT countChanged();
  return true;
}

QVariant CitationListModel::data(const QModelIndex& index, int role) const {
  if (role != SourceRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const CitationSource& s = rows_.at(index.row());
  return QVariantMap{{QStringLiteral("index"), s.index}, {QStringLiteral("url"), s.url}, {QStringLiteral("domain"), s.domain}};
}

MessageContentModel::MessageContentModel(QObject* parent)
    : QAbstractListModel(parent), citationModel_(new CitationListModel(this)) {}

void MessageContentModel::syncCitations(qsizetype from) {
  // Whether the text cited anything at all (an empty list) counts too.
  const bool cited = citationSources().has_value();
  const bool rowsChanged = citationModel_->sync(citationSources(), from);
  if (rowsChanged || cited != cited_) {
    cited_ = cited;
    Q_EMIT citationsChanged();
  }
}

// While streaming, an answer's text only grows: its start and the end of
// what came before are compared, not all of it. A text changed elsewhere is
// set again once the stream is over, and then compared whole.
bool MessageContentModel::grows(const QString& before, const QString& now) {
  constexpr qsizetype window = 256;
  const qsizetype n = before.size();
  if (now.size() <= n) return false;
  if (n <= 2 * window) return now.left(n) == before;
  return now.left(window) == before.left(window) && now.mid(n - window, window) == before.mid(n - window);
}

void MessageContentModel::setText(const QString& text) {
  if (text == text_) return;
  if (!streaming_ || !grows(text_, text)) {
    text_ = text;
    // Not a text that grew: compared whole.
    applyCleaned(cleanMessageText(text), false);
    Q_EMIT textChanged();
    return;
  }
  const QStringView more = QStringView(text).mid(text_.size());
  qsizetype unchangedBefore = 0;
  qsizetype citationsFrom = 0;
  if (cleanerInStep_) {
    cleaner_.append(more);
    unchangedBefore = cleaner_.unchangedBefore();
    citationsFrom = cleaner_.citationsChangedFrom();
  } else {
    // The stream takes over from a text cleaned whole: the cleaner catches up once.
    cleaner_.reset();
    cleaner_.append(text);
    cleanerInStep_ = true;
    cleaned_ = {};
  }
  // Only the new piece is copied: the caller's string is not held, so the
  // caller can grow it in place without a copy.
  text_.append(more);
  const QList<Block>& next = parser_.updateGrowing(cleaner_.text(), unchangedBefore);
  applyBlocks(next, std::min(parser_.keptCount(), qsizetype(blocks_.size())));
  syncCitations(citationsFrom);
  Q_EMIT textChanged();
}

void MessageContentModel::setTextModel(QAbstractItemModel* model) {
  if (model == textModel_) return;
  if (textModel_) disconnect(textModel_, nullptr, this, nullptr);
  textModel_ = model;
  textRole_ = model ? model->roleNames().key("text", -1) : -1;
  if (model) {
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
              if (textRow_ >= from.row() && textRow_ <= to.row() && (roles.isEmpty() || roles.contains(textRole_)))
                readSourceText();
            });
    connect(model, &QAbstractItemModel::modelReset, this, &MessageContentModel::readSourceText);
  }
  readSourceText();
  Q_EMIT textSourceChanged();
}

void MessageContentModel::setTextRow(int row) {
  if (row == textRow_) return;
  textRow_ = row;
  readSourceText();
  Q_EMIT textSourceChanged();
}

void MessageContentModel::readSourceText() {
  if (!textModel_ || textRole_ < 0 || textRow_ < 0 || textRow_ >= textModel_->rowCount()) return;
  setText(textModel_->data(textModel_->index(textRow_, 0), textRole_).toString());
}

void MessageContentModel::setCleanedText(CleanedText cleaned) { applyCleaned(std::move(cleaned), true); }

void MessageContentModel::applyCleaned(CleanedText cleaned, bool mayGrow) {
  const bool grown = mayGrow && streaming_ && !cleanerInStep_ && grows(cleaned_.text, cleaned.text);
  cleanerInStep_ = false;
  const qsizetype before = cleaned_.text.size();
  if (grown) {
    // As with the raw text: only the new piece is copied.
    cleaned_.text.append(QStringView(cleaned.text).mid(before));
    cleaned_.citations = std::move(cleaned.citations);
  } else {
    cleaned_ = std::move(cleaned);
  }
  const QList<Block>& next =
      grown ? parser_.updateGrowing(cleaned_.text, before) : parser_.update(cleaned_.text, mayGrow && streaming_);
  // Blocks the parser kept from the last text are the rows' own already;
  // only the rows from there on are compared.
  applyBlocks(next, std::min(parser_.keptCount(), qsizetype(blocks_.size())));
  syncCitations(0);
}

void MessageContentModel::setAgentImages(bool on) {
  if (agentImages_ == on) return;
  agentImages_ = on;
  Q_EMIT agentImagesChanged();
  if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {ImageSourceRole, ImageUrlRole});
}

void MessageContentModel::setStreaming(bool streaming) {
  if (streaming == streaming_) return;
  streaming_ = streaming;
  // While streaming the text was parsed in pieces; now it is parsed whole,
  // once. The streaming cleaner's text already is the whole text cleaned:
  // it is taken over, not cleaned again.
  if (!streaming_) {
    if (cleanerInStep_) {
      cleaned_ = {cleaner_.text(), cleaner_.citations()};
      cleanerInStep_ = false;
      cleaner_.reset();
    }
    parser_.reset();
    applyBlocks(parser_.update(cleaned_.text), 0);
  }
  Q_EMIT streamingChanged();
  // Once the views have let go of what the stream made and replaced.
  if (!streaming_) QMetaObject::invokeMethod(this, [] { returnFreedMemory(); }, Qt::QueuedConnection);
}

// Blocks before `unchangedBefore` are as they were. The rows made of them
// alone stay; a text row that holds the last of them may take in the blocks
// after it, so it is grouped on from there, not from its start.
void MessageContentModel::applyBlocks(const QList<Block>& next, qsizetype unchangedBefore) {
  const qsizetype u = unchangedBefore;
  qsizetype keep = 0;
  while (keep < rows_.size() && rows_.at(keep).end() < u) ++keep;
  QList<Segment> rows = rows_.mid(0, keep);
  if (keep < rows_.size() && rows_.at(keep).first < u) rows.append({rows_.at(keep).first, u - rows_.at(keep).first, rows_.at(keep).text});
  groupSegmentsFrom(next, u, rows);

  const qsizetype oldBlocks = blocks_.size();
  QList<bool> changedFrom(std::max(qsizetype(0), next.size() - u));
  for (qsizetype i = u; i < next.size(); ++i) changedFrom[i - u] = i >= oldBlocks || !(blocks_.at(i) == next.at(i));
  const auto blockChanged = [&](qsizetype i) { return changedFrom.at(i - u); };
  const qsizetype oldCount = rows_.size(), newCount = rows.size();
  const qsizetype common = std::min(oldCount, newCount);
  QList<qsizetype> changedRows;
  for (qsizetype r = keep; r < common; ++r) {
    const Segment& s = rows.at(r);
    bool changed = !(s == rows_.at(r));
    for (qsizetype i = std::max(s.first, u); !changed && i < s.end(); ++i) changed = blockChanged(i);
    if (changed) changedRows.append(r);
  }
  // Rows that go are removed while the blocks they hold are still there.
  if (newCount < oldCount) {
    beginRemoveRows({}, int(newCount), int(oldCount - 1));
    rows_.resize(newCount);
    endRemoveRows();
  }
  for (qsizetype i = u; i < next.size(); ++i) {
    if (!blockChanged(i)) continue;
    if (i < oldBlocks) {
      blocks_[i] = next.at(i);
    } else {
      blocks_.append(next.at(i));
    }
    noteRefusedImage(blocks_.at(i));
  }
  if (next.size() < oldBlocks) blocks_.resize(next.size());

  for (qsizetype r = keep; r < common; ++r) rows_[r] = rows.at(r);
  for (qsizetype r : std::as_const(changedRows)) {
    const QModelIndex at = index(int(r));
    Q_EMIT dataChanged(at, at);
  }
  if (newCount > oldCount) {
    beginInsertRows({}, int(oldCount), int(newCount - 1));
    rows_.append(rows.mid(oldCount));
    endInsertRows();
  }
  if (newCount != oldCount) Q_EMIT countChanged();
}

// A special row is settled once its block is; a run of text once the block
// after it is (that block ends the run for good).
qsizetype MessageContentModel::sealedRows() const {
  const qsizetype sealedBlocks = parser_.sealedCount();
  qsizetype r = 0;
  while (r < rows_.size() && (rows_.at(r).text ? rows_.at(r).end() : rows_.at(r).first) < sealedBlocks) ++r;
  return r;
}

void MessageContentModel::noteRefusedImage(const Block& block) const {
  if (block.kind != Block::Kind::image) return;
  if (!block.link.isEmpty() && imageLinkFor(block.link).isEmpty()) {
    const QUrl link(block.link);
    const QString scheme = link.scheme().isEmpty() ? QStringLiteral("none") : link.scheme().toLower();
    logLine(u"⚠️ [MarkdownImage] Refused an image's link with scheme %1", scheme.left(16));
  }
  if (block.url.isEmpty()) return;
  const ImageSource source = agentImages_ ? agentImageSourceFor(block.url) : imageSourceFor(block.url);
  if (source != ImageSource::none) return;
  const QUrl parsed(block.url);
  const QString scheme = parsed.scheme().isEmpty() ? QStringLiteral("none") : parsed.scheme().toLower();
  logLine(u"⚠️ [MarkdownImage] Refused an image link with scheme %1", scheme.left(16));
}

QVariantList MessageContentModel::citations() const {
  QVariantList list;
  for (const CitationSource& s : citationModel_->sources())
    list.append(QVariantMap{{QStringLiteral("index"), s.index},
                            {QStringLiteral("url"), s.url},
                            {QStringLiteral("domain"), s.domain}});
  return list;
}

int MessageContentModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MessageContentModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Segment& row = rows_.at(index.row());
  if (row.text) {
    switch (role) {
      case Qt::DisplayRole:
      case KindRole: return QStringLiteral("text");
      case BlockRole: return QVariant::fromValue(TextRun{blocks_.mid(row.first, row.count)});
      default: break;
    }
  }
  // A run of text has none of a special block's fields: it answers for them as an empty block.
  static const Block none;
  const Block& b = row.text ? none : blocks_.at(row.first);
  switch (role) {
    case Qt::DisplayRole:
    case KindRole: return kindName(b.kind);
    case BlockRole: return QVariant::fromValue(b);
    case SpecialRole: return !row.text;
    case LevelRole: return b.level;
    case LanguageRole: return b.language.value_or(QString());
    case CodeRole: return b.code;
    case FormulaRole: return b.formula;
    case HeadersRole: return b.headers;
    case RowsRole: {
      QVariantList rows;
      for (const QStringList& r : b.rows) rows.append(r);
      return rows;
    }
    case AlignmentsRole: {
      // A table whose separator gave no alignments shows every column leading.
      QVariantList list;
      for (ColumnAlignment a : b.alignments) list.append(int(a));
      return list;
    }
    case ImageSourceRole: {
      switch (agentImages_ ? agentImageSourceFor(b.url) : imageSourceFor(b.url)) {
        case ImageSource::skeleton: return QStringLiteral("skeleton");
        case ImageSource::remote: return QStringLiteral("remote");
        case ImageSource::local: return QStringLiteral("local");
        case ImageSource::none: return QStringLiteral("none");
      }
      return {};
    }
    case ImageUrlRole: {
      QUrl link;
      if (agentImages_) agentImageSourceFor(b.url, &link);
      else imageSourceFor(b.url, &link);
      return link;
    }
    case ImageLinkRole: return imageLinkFor(b.link);
  }
  return {};
}

QHash<int, QByteArray> MessageContentModel::roleNames() const {
  return {{KindRole, "kind"},
          {BlockRole, "block"},
          {SpecialRole, "special"},
          {LevelRole, "level"},
          {LanguageRole, "language"},
          {CodeRole, "code"},
          {FormulaRole, "formula"},
          {HeadersRole, "headers"},
          {RowsRole, "rows"},
          {AlignmentsRole, "alignments"},
          {ImageSourceRole, "imageSource"},
          {ImageUrlRole, "imageUrl"},
          {ImageLinkRole, "imageLink"}};
}

}  // namespace zorva::content
