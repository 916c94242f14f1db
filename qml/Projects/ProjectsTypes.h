/*
 * Gives the C++ project classes their QML names without touching the classes: each struct only
 * carries the registration macros and holds no data. Types marked uncreatable reach a view through
 * the object that owns them, while a view may declare the others itself. ProjectsText is a
 * singleton of static helpers for text and logging, with no state of its own.
 */
#pragma once

#include "chatviewmodel/ChatListModel.h"
#include "projectsviewmodel/ProjectDetailController.h"
#include "projectsviewmodel/ProjectListModel.h"
#include "projectsviewmodel/ProjectPresentation.h"
#include "projectsviewmodel/ProjectSearchModel.h"
#include "projectsviewmodel/ProjectsViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The projects section's C++ parts as its views use them.
namespace zorva::projectviews {

struct ProjectsViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectsViewModel)
  QML_NAMED_ELEMENT(ProjectsViewModel)
};

struct ProjectListModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectListModel)
  QML_NAMED_ELEMENT(ProjectListModel)
  QML_UNCREATABLE("owned by the projects view model")
};

struct ProjectDocumentListModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectDocumentListModel)
  QML_NAMED_ELEMENT(ProjectDocumentListModel)
  QML_UNCREATABLE("owned by a project page")
};

// The general chat list model under a name for this section: views here write
// ProjectChatListModel, while the C++ class stays ChatListModel.
struct ProjectChatListModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ChatListModel)
  QML_NAMED_ELEMENT(ProjectChatListModel)
  QML_UNCREATABLE("owned by the projects view model")
};

struct ProjectSearchModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectSearchModel)
  QML_NAMED_ELEMENT(ProjectSearchModel)
};

struct ProjectDetailControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectDetailController)
  QML_NAMED_ELEMENT(ProjectDetailController)
};

struct CreateProjectFormForeign {
  Q_GADGET
  QML_FOREIGN(zorva::CreateProjectForm)
  QML_NAMED_ELEMENT(CreateProjectForm)
};

struct ProjectInstructionsFormForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ProjectInstructionsForm)
  QML_NAMED_ELEMENT(ProjectInstructionsForm)
};

// Texts the screens show that a test would check.
class ProjectsText : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ProjectsText)
  QML_SINGLETON
 public:
  using QObject::QObject;
  // Measured against the clock at the moment of the call. A binding on it does not run again as
  // time passes, only when createdAt changes.
  Q_INVOKABLE static QString relativeTime(const QString& createdAt);
  Q_INVOKABLE static QString formatTokenCount(qint64 count) { return projectview::formatTokenCount(count); }
  Q_INVOKABLE static void log(const QString& line);
  Q_INVOKABLE static bool matchesSearch(const QString& name, const QString& searchText) {
    return projectview::matchesSearch(name, searchText);
  }
  // The number is written out in full, without grouping: 1500 gives "~1500 токенов".
  Q_INVOKABLE static QString tokenEstimateText(qint64 estimate) {
    return QStringLiteral("~") + QString::number(estimate) + QStringLiteral(" токенов");
  }
};

}  // namespace zorva::projectviews
