#include "Typesetter.h"

#include "platform/Log.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

#include <malloc.h>

namespace zorva {

using namespace webpages;

namespace {

// Jobs laid out at once; those that do not fit on the page wait for the next batch.
constexpr int kBatchJobs = 40;
// Pictures taken before the page's newest frame reached the window are taken
// again on the next frame, this many times at most.
constexpr int kGrabAttempts = 150;
// The first diagram loads Mermaid, which takes its time on a slow machine.
constexpr int kBatchTimeoutMs = 30000;

}  // namespace

Typesetter::Typesetter(QQuickWindow* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("zorvaTypesetter"));
  batchTimeout_.setSingleShot(true);
  grabWatch_.setSingleShot(true);
  grabWatch_.setInterval(2000);
  connect(&grabWatch_, &QTimer::timeout, this, [this] {
    grabbing_.reset();
    grab();
  });
  connect(&batchTimeout_, &QTimer::timeout, this, [this] {
    logLine(QStringLiteral("⚠️ [Typesetter] A batch got no answer in time"));
    failBatch();
  });
}

Typesetter* Typesetter::forItem(QQuickItem* requester) {
  QQuickWindow* window = requester ? requester->window() : nullptr;
  QQmlEngine* engine = requester ? qmlEngine(requester) : nullptr;
  if (!window || !engine) return nullptr;
  if (auto* existing = window->findChild<Typesetter*>(QStringLiteral("zorvaTypesetter"), Qt::FindDirectChildrenOnly))
    return existing;
  auto* typesetter = new Typesetter(window);
  if (!typesetter->makePage(engine)) {
    delete typesetter;
    return nullptr;
  }
  return typesetter;
}

bool Typesetter::makePage(QQmlEngine* engine) {
  // Made in the engine's root context (not a requester's, which may go
  // first): a web view whose context died crashes while a load is under way.
  QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Zorva/WebContent/TypesetterPage.qml")),
                          QQmlComponent::PreferSynchronous);
  QObject* object = component.beginCreate(engine->rootContext());
  auto* page = qobject_cast<QQuickItem*>(object);
  if (!page) {
    delete object;
    logLine(u"❌ [Typesetter] Could not make the page: %1", component.errorString().left(300));
    return false;
  }
  component.setInitialProperties(page, {{QStringLiteral("typesetter"), QVariant::fromValue<QObject*>(this)},
                                        {QStringLiteral("width"), pageWidth},
                                        {QStringLiteral("height"), pageHeight}});
  QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
  page->setParent(this);
  page->setParentItem(window_->contentItem());
  component.completeCreate();
  page_ = page;
  return true;
}

QString Typesetter::pageHtml() const { return typesetterPage(); }
QUrl Typesetter::baseUrl() const { return bundleBaseUrl(); }

void Typesetter::request(const Job& job) {
  const QString key = job.key();
  if (PictureStore::shared().find(key)) {
    Q_EMIT delivered(key);
    return;
  }
  if (queued_.contains(key)) return;
  queued_.insert(key);
  queue_.append(job);
  // Every request of this turn (a whole answer's formulas) goes in one batch.
  if (pumpScheduled_) return;
  pumpScheduled_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        pumpScheduled_ = false;
        pump();
      },
      Qt::QueuedConnection);
}

void Typesetter::run(const QString& script) {
  if (page_) QMetaObject::invokeMethod(page_, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, QJSValue()));
}

void Typesetter::pump() {
  if (!loaded_ || !inFlight_.isEmpty() || queue_.isEmpty() || !page_) return;
  inFlight_ = queue_.mid(0, kBatchJobs);
  queue_.remove(0, inFlight_.size());
  batchId_ = batchId_ % (stampBatchModulo - 1) + 1;
  report_.reset();
  batchTimeout_.start(kBatchTimeoutMs);
  run(batchScript(batchId_, inFlight_));
}

void Typesetter::pageLoaded(bool ok) {
  loaded_ = ok;
  if (ok) {
    pump();
    return;
  }
  logLine(QStringLiteral("❌ [Typesetter] The page did not load"));
  queue_ += std::exchange(inFlight_, {});
  inFlight_ = std::exchange(queue_, {});
  failBatch();
}

void Typesetter::pageLost() {
  logLine(QStringLiteral("⚠️ [Typesetter] The page's renderer went away; loading it again"));
  loaded_ = false;
  batchTimeout_.stop();
  report_.reset();
  // What was being typeset goes first once the page is back.
  queue_ = std::exchange(inFlight_, {}) + queue_;
  if (page_)
    QMetaObject::invokeMethod(page_, "loadHtml", Q_ARG(QString, pageHtml()), Q_ARG(QUrl, baseUrl()));
}

void Typesetter::consoleMessage(const QString& message) {
  const std::optional<BatchReport> report = parseBatchReport(message);
  if (!report || report->batchId != batchId_ || inFlight_.isEmpty() || report_) return;
  if (report->jobs.size() != inFlight_.size()) {
    failBatch();
    return;
  }
  report_ = report;
  // The page answered: from here only taking its picture is left.
  batchTimeout_.stop();
  grabAttempts_ = 0;
  grab();
}

void Typesetter::grab() {
  if (!report_) return;
  if (!page_) {
    failBatch();
    return;
  }
  // A window that does not draw (minimised, hidden) gives no picture: wait
  // for it without counting; a picture that never comes is asked for again.
  if (!window_ || !window_->isExposed()) {
    QTimer::singleShot(250, this, &Typesetter::grab);
    return;
  }
  if (++grabAttempts_ > kGrabAttempts) {
    logLine(QStringLiteral("⚠️ [Typesetter] No picture of the page showed its newest batch"));
    failBatch();
    return;
  }
  grabbing_ = page_->grabToImage();
  if (!grabbing_) {
    QTimer::singleShot(100, this, &Typesetter::grab);
    return;
  }
  grabWatch_.start();
  const int batch = batchId_;
  connect(
      grabbing_.data(), &QQuickItemGrabResult::ready, this,
      [this, batch] {
        grabWatch_.stop();
        const QImage image = grabbing_ ? grabbing_->image() : QImage();
        // The result is let go after its signal has returned, not inside it.
        QTimer::singleShot(0, this, [done = std::move(grabbing_)] {});
        if (batch != batchId_ || !report_) return;
        const double scale = image.width() / double(pageWidth);
        if (!image.isNull() && showsStamp(image, scale, batch)) {
          finishBatch(image, scale);
          return;
        }
        QTimer::singleShot(16, this, &Typesetter::grab);
      },
      Qt::SingleShotConnection);
}

void Typesetter::finishBatch(const QImage& page, double scale) {
  batchTimeout_.stop();
  grabWatch_.stop();
  QList<Job> again;
  QStringList done;
  for (qsizetype i = 0; i < inFlight_.size(); ++i) {
    const Job& job = inFlight_.at(i);
    const PlacedJob& placed = report_->jobs.at(i);
    // Past the page's bottom: laid out again at the top of the next batch
    // (the first job of a batch is cut where the page ends).
    if (i > 0 && placed.crop.bottom() > pageHeight) {
      again.append(job);
      continue;
    }
    PictureStore::shared().insert(job.key(), cutPicture(page, scale, placed));
    queued_.remove(job.key());
    done.append(job.key());
  }
  inFlight_.clear();
  report_.reset();
  queue_ = again + queue_;
  for (const QString& key : std::as_const(done)) Q_EMIT delivered(key);
  if (queue_.isEmpty()) {
    run(clearScript());  // the page keeps nothing it need not
    // The pictures of the page were large and short-lived: what they took
    // from the heap goes back to the system rather than staying with the app
    // (off the window's thread: the walk over the heap takes its time).
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
  } else {
    pump();
  }
}

void Typesetter::failBatch() {
  batchTimeout_.stop();
  grabWatch_.stop();
  report_.reset();
  const QList<Job> failed = std::exchange(inFlight_, {});
  for (const Job& job : failed) {
    queued_.remove(job.key());
    Q_EMIT delivered(job.key());  // not in the store: the view shows the source
  }
  pump();
}

// ---------------------------------------------------------------------------

TypesetImage::TypesetImage(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  widthSettle_.setSingleShot(true);
  widthSettle_.setInterval(200);
  connect(&widthSettle_, &QTimer::timeout, this, &TypesetImage::ask);
}

void TypesetImage::setKind(const QString& v) {
  if (v == kind_) return;
  kind_ = v;
  inputsMaybeChanged();
}
void TypesetImage::setSource(const QString& v) {
  if (v == source_) return;
  source_ = v;
  inputsMaybeChanged();
}
void TypesetImage::setIsBlock(bool v) {
  if (v == isBlock_) return;
  isBlock_ = v;
  inputsMaybeChanged();
}
void TypesetImage::setColor(const QString& v) {
  if (v == color_) return;
  color_ = v;
  inputsMaybeChanged();
}
void TypesetImage::setDark(bool v) {
  if (v == dark_) return;
  dark_ = v;
  inputsMaybeChanged();
}

TypesetJob TypesetImage::job() const {
  TypesetJob job;
  job.kind = kind_ == QLatin1String("diagram") ? TypesetJob::Kind::diagram : TypesetJob::Kind::formula;
  job.source = source_;
  if (job.kind == TypesetJob::Kind::formula) {
    job.isBlock = isBlock_;
    job.color = color_;
  } else {
    job.dark = dark_;
    job.width = qMin(Typesetter::pageWidth - 8, int(width()));
  }
  return job;
}

void TypesetImage::inputsMaybeChanged() {
  Q_EMIT inputsChanged();
  if (isComponentComplete()) ask();
}

void TypesetImage::componentComplete() {
  QQuickItem::componentComplete();
  ask();
}

void TypesetImage::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && value.window) {
    textureStale_ = true;
    if (isComponentComplete()) ask();
  }
}

void TypesetImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width() && kind_ == QLatin1String("diagram") && isComponentComplete()) {
    // The first width is typeset at once; a window being resized waits.
    if (hasPicture_)
      widthSettle_.start();
    else
      ask();
  }
  update();
}

void TypesetImage::ask() {
  if (!window() || source_.isEmpty()) return;
  const TypesetJob wanted = job();
  if (wanted.kind == TypesetJob::Kind::diagram && wanted.width <= 0) return;
  const QString key = wanted.key();
  if (key == wantedKey_) return;
  wantedKey_ = key;
  if (PictureStore::shared().find(key)) {
    take(key);
    return;
  }
  Typesetter* typesetter = Typesetter::forItem(this);
  if (typesetter != typesetter_) {
    disconnect(delivery_);
    typesetter_ = typesetter;
    if (typesetter_) delivery_ = connect(typesetter_, &Typesetter::delivered, this, &TypesetImage::take);
  }
  if (typesetter_) typesetter_->request(wanted);
}

void TypesetImage::take(const QString& key) {
  if (key != wantedKey_) return;
  if (std::optional<TypesetPicture> found = PictureStore::shared().find(key)) {
    picture_ = *found;
  } else {
    picture_ = {};
    picture_.typeset = false;
  }
  hasPicture_ = true;
  textureStale_ = true;
  update();
  Q_EMIT pictureChanged();
}

QRectF TypesetImage::drawnRect() const {
  if (!hasPicture_ || picture_.image.isNull()) return {};
  QRectF r = picture_.imageRect;
  const bool centred = kind_ != QLatin1String("diagram") && isBlock_;
  if (r.width() > width() && width() > 0) {
    // Narrower than the drawing: scaled down whole, never cut.
    const double s = width() / r.width();
    const double h = r.height() * s;
    return {0, r.top() + (r.height() - h) / 2, width(), h};
  }
  if (centred) r.moveLeft((width() - r.width()) / 2);
  return r;
}

QSGNode* TypesetImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const QRectF rect = drawnRect();
  if (rect.isEmpty() || !window()) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<QSGImageNode*>(old);
  if (!node) {
    node = window()->createImageNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    textureStale_ = true;
  }
  if (textureStale_) {
    node->setTexture(window()->createTextureFromImage(picture_.image));
    textureStale_ = false;
  }
  node->setRect(rect);
  return node;
}

}  // namespace zorva
