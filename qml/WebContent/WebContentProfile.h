#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>

#include <QQuickWebEngineProfile>

namespace zorva {

// The one web profile of the typesetting pages: off the record, and its
// pages may load only the app's bundled resources (and data: images Mermaid
// inlines). Made on first use, so an app that never shows a formula never
// starts the web engine's renderer.
class WebContentProfile : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(WebContent)
  QML_SINGLETON
  Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)

 public:
  explicit WebContentProfile(QObject* parent = nullptr);

  QQuickWebEngineProfile* profile();

  // Whether a page of this profile may load `url`: bundled resources and
  // inline data only.
  static bool isAllowed(const QUrl& url);
  // Whether the page may go to `url` after its first load (never: the pages
  // are not documents to browse).
  Q_INVOKABLE static bool allowsNavigation(const QUrl& url, const QUrl& pageBaseUrl);

  // Every address a page of the profile asked for, for tests.
  static QStringList requestLog();

 private:
  QQuickWebEngineProfile* profile_ = nullptr;
};

}  // namespace zorva
