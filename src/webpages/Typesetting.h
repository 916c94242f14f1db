#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>

namespace zorva::webpages {

// Formulas and diagrams are typeset by KaTeX and Mermaid in one shared web
// page per window, a batch at a time, and shown as pictures taken of that
// page: a web page per formula cost each one a renderer's worth of memory and
// a page load, and took the mouse wheel from the transcript.

// KaTeX and Mermaid are compiled into the app's resources; the page loads
// them relative to this address, so nothing is fetched from the network.
QUrl bundleBaseUrl();

// What to typeset: one formula (display or inline, in a colour) or one
// diagram (at a width, in the light or dark colours).
struct TypesetJob {
  enum class Kind { formula, diagram };
  Kind kind = Kind::formula;
  QString source;
  bool isBlock = true;  // a formula's display mode
  QString color;        // a formula's colour, "#rrggbb"
  bool dark = false;    // a diagram's colours
  int width = 0;        // a diagram's width
  // Equal for jobs that give the same picture.
  QString key() const;
  bool operator==(const TypesetJob&) const = default;
};

// A typeset job as its view draws it. Sizes are in the page's pixels (the
// view's logical pixels); the image may hold more (the screen's scale).
struct TypesetPicture {
  QImage image;
  // The height of the box the view gives the job: what the page measured
  // around it, padding included (a formula's page padding, a diagram's).
  double boxHeight = 0;
  // Where the image goes in that box, and its size.
  QRectF imageRect;
  // False when the page never answered: the view shows the source instead.
  bool typeset = true;
  qsizetype bytes() const { return image.sizeInBytes(); }
};

// The shared page: KaTeX's stylesheet and script from the bundle (Mermaid's
// is added on the first diagram), a stamp, and the stage the jobs are laid
// out on, one under another. Loaded relative to bundleBaseUrl().
QString typesetterPage();

// The call that typesets one batch. When the page has laid the batch out and
// drawn its stamp, it logs a report (parseBatchReport).
QString batchScript(int batchId, const QList<TypesetJob>& jobs);
// The call that empties the stage once the queue is done.
QString clearScript();

// Where one job of a batch lies on the page.
struct PlacedJob {
  QRectF crop;      // what to cut out of a picture of the page
  double boxHeight = 0;
  double imageTop = 0;  // of the crop, in the job's box
  double imageLeft = 0;
};
struct BatchReport {
  int batchId = 0;
  QList<PlacedJob> jobs;
};
// A console line of the page, when it is a batch report with one entry per
// job and only finite, sane numbers; anything else is none.
std::optional<BatchReport> parseBatchReport(const QString& message);

// The stamp: a few squares in the page's corner whose colours tell the batch
// drawn, so that a picture taken before the page's newest frame reached the
// window is known and taken again.
inline constexpr int stampSquares = 4;
inline constexpr double stampSquareSize = 8;
inline constexpr int stampBatchModulo = 1 << (3 * stampSquares);
// Whether `picture` (taken at `scale` image pixels per page pixel) shows the
// stamp of `batchId`.
bool showsStamp(const QImage& picture, double scale, int batchId);

// Cuts a job's picture out of the page's picture.
TypesetPicture cutPicture(const QImage& page, double scale, const PlacedJob& placed);

// Pictures by job key, most recently used kept, within a byte budget. A view
// holds its own copy (shared, not duplicated) of what it shows, so a picture
// dropped here stays on screen.
class PictureStore {
 public:
  explicit PictureStore(qsizetype budgetBytes) : budget_(budgetBytes) {}
  static PictureStore& shared();

  std::optional<TypesetPicture> find(const QString& key);
  void insert(const QString& key, const TypesetPicture& picture);
  qsizetype bytes() const { return bytes_; }
  qsizetype size() const { return pictures_.size(); }
  void clear();

 private:
  struct Entry {
    TypesetPicture picture;
    quint64 used = 0;
  };
  void evict();

  qsizetype budget_;
  qsizetype bytes_ = 0;
  quint64 clock_ = 0;
  QHash<QString, Entry> pictures_;
};

}  // namespace zorva::webpages
