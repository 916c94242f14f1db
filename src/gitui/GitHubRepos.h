#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "git/GitHubConfig.h"

namespace zorva {

// One repository of the user's GitHub list; `fullName` ("owner/name") is its identity.
struct GitHubRepo {
  QString fullName;
  QString cloneUrl;
  QString description;  // empty when missing or null
  QString language;     // empty when missing or null
  bool isPrivate = false;

  bool operator==(const GitHubRepo&) const = default;
};

namespace githubrepos {

inline const QString listPath = QStringLiteral("/user/repos?sort=updated&per_page=30");
// The repository rows shown at most.
constexpr int shownRows = 8;

// The reply as a list, in its order; entries without a text full name or
// clone address are left out. None when the body is not a JSON array of
// objects (GitHub's error object, say).
std::optional<QList<GitHubRepo>> parse(const QByteArray& body);

// The entries whose full name or description holds `search`, ignoring
// letter case, in their order; everything for an empty search.
QList<GitHubRepo> filter(const QList<GitHubRepo>& repos, const QString& search);

// The first page of the user's repositories, most recently updated first.
// None on any failure: no connection, time-out, or a reply `parse` refuses.
QCoro::Task<std::optional<QList<GitHubRepo>>> fetch(QNetworkAccessManager& network, GitHubConfig config,
                                                    QString token);

}  // namespace githubrepos

}  // namespace zorva
