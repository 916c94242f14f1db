#pragma once

#include "webpages/Typesetting.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>
#include <QtQml/qqml.h>

class QQuickItemGrabResult;
class QQuickWindow;
class QSGTexture;

namespace zorva {

// One window's typesetter: a single web page (off the window's edge, shown
// to nobody) on which formulas and diagrams are laid out a batch at a time
// and photographed; each job's picture is cut out and kept in the shared
// picture store. Every formula and diagram of every answer in the window
// goes through it, so the window holds one web page however many there are.
// Made on the first request, so a window without formulas starts no web
// engine process.
class Typesetter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made for a window by its first formula or diagram")
  Q_PROPERTY(QString pageHtml READ pageHtml CONSTANT)
  Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)

 public:
  // The window's typesetter, made on first use in the engine of `requester`.
  static Typesetter* forItem(QQuickItem* requester);

  using Job = webpages::TypesetJob;
  using Picture = webpages::TypesetPicture;

  // Asks for a job's picture: `delivered(key)` tells when it is in the
  // store (at once when it already is).
  void request(const Job& job);

  QString pageHtml() const;
  QUrl baseUrl() const;

  // From the page's view.
  Q_INVOKABLE void consoleMessage(const QString& message);
  Q_INVOKABLE void pageLoaded(bool ok);
  Q_INVOKABLE void pageLost();

  // The page's size, in its own pixels: what one batch may fill.
  static constexpr int pageWidth = 1024;
  static constexpr int pageHeight = 1536;

 Q_SIGNALS:
  void delivered(const QString& key);

 private:
  explicit Typesetter(QQuickWindow* window);
  bool makePage(QQmlEngine* engine);
  void pump();
  void grab();
  void finishBatch(const QImage& page, double scale);
  void failBatch();
  void run(const QString& script);

  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> page_;
  bool loaded_ = false;
  QList<Job> queue_;
  QSet<QString> queued_;
  QList<Job> inFlight_;
  int batchId_ = 0;
  std::optional<webpages::BatchReport> report_;
  int grabAttempts_ = 0;
  QSharedPointer<QQuickItemGrabResult> grabbing_;
  bool pumpScheduled_ = false;
  // A page that does not answer a batch in time lets its jobs go (they show their source).
  QTimer batchTimeout_;
  QTimer grabWatch_;
};

// The picture of one formula or diagram: asks the window's typesetter for
// it and draws it in its box (a display formula centred, an inline formula
// and a diagram at their places), scaled down only when the box is narrower.
// Until the picture is there, `typeset` is false and nothing is drawn.
class TypesetImage : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)  // "formula" or "diagram"
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged)
  Q_PROPERTY(bool isBlock READ isBlock WRITE setIsBlock NOTIFY inputsChanged)
  Q_PROPERTY(QString color READ color WRITE setColor NOTIFY inputsChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
  Q_PROPERTY(bool typeset READ typeset NOTIFY pictureChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY pictureChanged)
  Q_PROPERTY(double boxHeight READ boxHeight NOTIFY pictureChanged)
  // The drawing's own width (an inline formula's place in its line).
  Q_PROPERTY(double pictureWidth READ pictureWidth NOTIFY pictureChanged)

 public:
  explicit TypesetImage(QQuickItem* parent = nullptr);

  QString kind() const { return kind_; }
  void setKind(const QString& v);
  QString source() const { return source_; }
  void setSource(const QString& v);
  bool isBlock() const { return isBlock_; }
  void setIsBlock(bool v);
  QString color() const { return color_; }
  void setColor(const QString& v);
  bool dark() const { return dark_; }
  void setDark(bool v);
  bool typeset() const { return hasPicture_ && picture_.typeset; }
  bool failed() const { return hasPicture_ && !picture_.typeset; }
  double boxHeight() const { return hasPicture_ ? picture_.boxHeight : 0; }
  double pictureWidth() const { return hasPicture_ ? picture_.imageRect.width() : 0; }

  webpages::TypesetJob job() const;

 Q_SIGNALS:
  void inputsChanged();
  void pictureChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void componentComplete() override;

 private:
  void inputsMaybeChanged();
  void askLater();
  void ask();
  void take(const QString& key);
  QRectF drawnRect() const;

  QString kind_ = QStringLiteral("formula");
  QString source_;
  bool isBlock_ = true;
  QString color_ = QStringLiteral("#ffffff");
  bool dark_ = false;

  QString wantedKey_;
  QPointer<Typesetter> typesetter_;
  QMetaObject::Connection delivery_;
  webpages::TypesetPicture picture_;
  bool hasPicture_ = false;
  bool textureStale_ = false;
  // A diagram is typeset for its width once the width has settled.
  QTimer widthSettle_;
};

}  // namespace zorva
