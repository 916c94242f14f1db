/*
 * Offers QML the artifact detail controller as a type, and the core library's card labels through
 * a singleton whose functions keep no state.
 */
#pragma once

#include "artifacts/ArtifactDetailController.h"
#include "artifacts/ArtifactPresentation.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>

namespace zorva::artifactviews {

struct ArtifactDetailControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::artifacts::ArtifactDetailController)
  QML_NAMED_ELEMENT(ArtifactDetailController)
};

// The card's labels, from the tables of the core library.
class ArtifactFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static QString iconAsset(const QString& kind) { return artifacts::iconAssetName(kind); }
  Q_INVOKABLE static QString kindLabel(const QString& kind) { return artifacts::cardKindLabel(kind); }
  Q_INVOKABLE static QString versionBadge(const QVariant& version) {
    // QML's undefined arrives as an invalid variant and null as a null one; toLongLong would turn
    // both into 0, so they give an empty string instead.
    return version.isValid() && !version.isNull() ? artifacts::versionBadge(version.toLongLong()) : QString();
  }
};

}  // namespace zorva::artifactviews
