#pragma once

#include "chat/WebSearchRecords.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zorva::ui {

// What the panel of one finished search shows, from its payload (the JSON
// object of the message part, or a WebSearchContent). The view binds only.
class WebSearchPanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant payload READ payload WRITE setPayload NOTIFY changed)
  Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
  Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
  Q_PROPERTY(QStringList tabIcons READ tabIcons CONSTANT)
  Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
  Q_PROPERTY(QVariantList results READ results NOTIFY changed)
  Q_PROPERTY(QVariantList stripResults READ stripResults NOTIFY changed)
  Q_PROPERTY(bool showsSourcesTile READ showsSourcesTile NOTIFY changed)
  Q_PROPERTY(QVariantList images READ images NOTIFY changed)
  Q_PROPERTY(QVariantList stripImages READ stripImages NOTIFY changed)
  Q_PROPERTY(bool showsImagesTile READ showsImagesTile NOTIFY changed)
  Q_PROPERTY(QVariantList answer READ answer NOTIFY changed)
 public:
  explicit WebSearchPanelModel(QObject* parent = nullptr);

  QVariant payload() const { return payload_; }
  void setPayload(const QVariant& payload);
  void setContent(const WebSearchContent& content);

  bool hasResults() const { return content_.hasResults(); }
  QStringList tabLabels() const;
  QStringList tabIcons() const;
  int selectedTab() const { return selectedTab_; }
  void setSelectedTab(int tab);
  QVariantList results() const;
  QVariantList stripResults() const;
  bool showsSourcesTile() const;
  QVariantList images() const;
  QVariantList stripImages() const;
  bool showsImagesTile() const;
  QVariantList answer() const;

  // Every card, row, thumbnail and badge of the panel opens through here.
  Q_INVOKABLE bool open(const QString& address) const;

 Q_SIGNALS:
  void changed();
  void selectedTabChanged();

 private:
  QVariant payload_;
  WebSearchContent content_;
  int selectedTab_ = 0;
};

// Small helpers of the search views outside the panel.
class WebSearchFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE static bool showsQueryLine(const QString& query);
  Q_INVOKABLE static QString domain(const QString& address);
  // The favicon service's address for a cited domain; empty: show the globe.
  Q_INVOKABLE static QUrl citationFavicon(const QString& domain);
  // Citation sources ({index, url, domain} maps) as chips: {url, domain, favicon}.
  Q_INVOKABLE static QVariantList citationChips(const QVariantList& sources);
  Q_INVOKABLE static QVariantMap citationChip(const QVariantMap& source);
  Q_INVOKABLE static bool open(const QString& address);
};

}  // namespace zorva::ui
