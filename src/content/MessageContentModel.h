#pragma once

#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/StreamingCleaner.h"
#include "content/TextCleaners.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

namespace zorva::content {

// Where an image block's picture comes from: a placeholder while its link is
// still empty, the picture for an http(s) link, nothing for anything else.
enum class ImageSource { skeleton, remote, none, local };
ImageSource imageSourceFor(const QString& url, QUrl* remote = nullptr);
// The same for an agent's reply: a remote picture only over https, and the
// pictures the agent made on this computer (file links to absolute paths).
ImageSource agentImageSourceFor(const QString& url, QUrl* link = nullptr);
// The web page a linked image opens: http or https with a host, else empty.
QUrl imageLinkFor(const QString& link);

// The web sources an answer cites, one row each (its one role "source", a
// map of "index", "url" and "domain"), kept in step with the text row by row: as
// markers arrive one by one, each beat appends its new sources only.
class CitationListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  using QAbstractListModel::QAbstractListModel;
  int count() const { return int(rows_.size()); }
  const QList<CitationSource>& sources() const { return rows_; }
  // Takes the sources on; those before `from` are known to stand. Returns
  // whether any row changed.
  bool sync(const std::optional<QList<CitationSource>>& sources, qsizetype from);
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
  QVariant data(const QModelIndex& index, int role) const override;
  enum Role { SourceRole = Qt::UserRole + 1 };
  QHash<int, QByteArray> roleNames() const override { return {{SourceRole, "source"}}; }

 Q_SIGNALS:
  void countChanged();

 private:
  QList<CitationSource> rows_;
};

// One message's text as a list of typed blocks for the views, one row per
// segment: a run of consecutive text blocks (one selectable text, so a
// selection spans its paragraphs) or a block with a view of its own. The raw
// text is cleaned first (emoji, video elements, citation markers, file
// links, status lines). While the text of a streaming answer grows, only
// what the new text can change is cleaned, parsed and grouped again; a row
// keeps its place (and its item) while its blocks stay the same, and rows
// that are settled never change.
class MessageContentModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  // Whether any raw text has arrived: views ask this rather than read the
  // whole text back into the script engine on every chunk.
  Q_PROPERTY(bool hasText READ hasText NOTIFY textChanged)
  // Or the text is the "text" role of a row of another model, read here
  // whenever that row changes: a growing answer then never passes through
  // the script engine at all (each copy there counts its whole size towards
  // the engine's next collection, which walks every item of the window).
  Q_PROPERTY(QAbstractItemModel* textModel READ textModel WRITE setTextModel NOTIFY textSourceChanged)
  Q_PROPERTY(int textRow READ textRow WRITE setTextRow NOTIFY textSourceChanged)
  Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
  Q_PROPERTY(QVariantList citations READ citations NOTIFY citationsChanged)
  // The same sources as a list model, changed row by row.
  Q_PROPERTY(QAbstractItemModel* citationModel READ citationModel CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // The text is an agent's reply: its pictures follow agentImageSourceFor.
  Q_PROPERTY(bool agentImages READ agentImages WRITE setAgentImages NOTIFY agentImagesChanged)
 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "text" for a run of text, else the block's kind
    BlockRole,                    // a run's TextRun, else its Block
    SpecialRole,
    LevelRole,
    LanguageRole,
    CodeRole,
    FormulaRole,
    HeadersRole,
    RowsRole,
    AlignmentsRole,
    ImageSourceRole,
    ImageUrlRole,
    ImageLinkRole,  // where a click on a linked image leads: an http(s) link, else none
  };

  explicit MessageContentModel(QObject* parent = nullptr);

  const QString& text() const { return text_; }
  bool hasText() const { return !text_.isEmpty(); }
  QAbstractItemModel* textModel() const { return textModel_; }
  void setTextModel(QAbstractItemModel* model);
  int textRow() const { return textRow_; }
  void setTextRow(int row);
  void setText(const QString& text);
  bool streaming() const { return streaming_; }
  bool agentImages() const { return agentImages_; }
  void setAgentImages(bool on);
  void setStreaming(bool streaming);
  QVariantList citations() const;
  QAbstractItemModel* citationModel() const { return citationModel_; }
  int count() const { return int(rows_.size()); }

  const QList<Block>& blocks() const { return blocks_; }
  const QList<Segment>& segments() const { return rows_; }
  const QString& cleanedText() const { return cleanerInStep_ ? cleaner_.text() : cleaned_.text; }
  const std::optional<QList<CitationSource>>& citationSources() const {
    return cleanerInStep_ ? cleaner_.citations() : cleaned_.citations;
  }
  // Blocks, and rows, that later text can no longer change.
  qsizetype sealedCount() const { return parser_.sealedCount(); }
  qsizetype sealedRows() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Skips the cleaners: for text that is already clean.
  void setCleanedText(CleanedText cleaned);

 Q_SIGNALS:
  void textChanged();
  void textSourceChanged();
  void streamingChanged();
  void citationsChanged();
  void countChanged();
  void agentImagesChanged();

 private:
  static bool grows(const QString& before, const QString& now);
  void applyCleaned(CleanedText cleaned, bool mayGrow);
  void applyBlocks(const QList<Block>& next, qsizetype unchangedBefore);
  void noteRefusedImage(const Block& block) const;
  void readSourceText();
  // Brings the citation rows in step; `from`: the first that may differ.
  void syncCitations(qsizetype from);

  QString text_;
  QPointer<QAbstractItemModel> textModel_;
  int textRow_ = -1;
  int textRole_ = -1;
  bool streaming_ = false;
  bool agentImages_ = false;
  // The cleaned text: of the streaming cleaner while it follows the text,
  // else of cleaning the whole text at once.
  CleanedText cleaned_;
  StreamingTextCleaner cleaner_;
  bool cleanerInStep_ = false;
  StreamingBlockParser parser_;
  QList<Block> blocks_;
  QList<Segment> rows_;
  CitationListModel* citationModel_;
  bool cited_ = false;
};

}  // namespace zorva::content
