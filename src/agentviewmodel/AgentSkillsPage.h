#pragma once

#include "agent/AgentSkills.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentSkillsService;

// The rules of the skills page, as pure functions over the service's list.
namespace skillspage {

enum class CardState { missingRequirements, enabled, switchedOff };
CardState cardState(const AgentSkill& skill);

// A skill with what the filter and the grid need of it, worked out once per
// load, so a typed letter costs a scan of texts and nothing more.
struct IndexedSkill {
  QString lowerName;
  QString lowerDescription;
  SkillCategory category;
  QVariantMap card;  // name, emoji, description (the one shown), state
};
QList<IndexedSkill> indexed(const QList<AgentSkill>& skills);

// The skills the search and the category leave, in the list's order: the
// search text lower-cased, looked for in the name, else in the runtime's own
// description; an empty text keeps all.
QList<const IndexedSkill*> filtered(const QList<IndexedSkill>& skills, const QString& searchText,
                                    std::optional<SkillCategory> category);

struct Group {
  SkillCategory category;
  QList<const IndexedSkill*> skills;
};
// By category, in the categories' fixed order; empty groups left out.
QList<Group> grouped(const QList<const IndexedSkill*>& skills);

// "3/12 готово": ready skills of the whole list over its length.
QString readyText(const QList<AgentSkill>& skills);

}  // namespace skillspage

// The skills grid as rows: a group header, then its cards two to a row.
class SkillRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, IconRole, CardsRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setGroups(const QList<skillspage::Group>& groups);

 private:
  struct Row {
    bool header = false;
    SkillCategory category = SkillCategory::utility;
    QVariantList cards;
  };
  QList<Row> rows_;
};

// The marketplace's results, one row per skill.
class MarketplaceResultsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SlugRole = Qt::UserRole + 1, NameRole };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(results_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void setResults(const QList<MarketplaceSkill>& results);
  const QList<MarketplaceSkill>& results() const { return results_; }

 private:
  QList<MarketplaceSkill> results_;
};

// One skills page: its search, category, mode, banner and marketplace state
// over the shared skills service. Made afresh each time the page is shown.
class AgentSkillsPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
  Q_PROPERTY(int selectedCategory READ selectedCategoryValue NOTIFY filterChanged)
  Q_PROPERTY(QVariantList categories READ categories CONSTANT)
  Q_PROPERTY(bool showMarketplace READ showMarketplace NOTIFY modeChanged)
  Q_PROPERTY(QString installResult READ installResult NOTIFY installResultChanged)
  Q_PROPERTY(QString readyText READ readyTextShown NOTIFY contentChanged)
  Q_PROPERTY(int contentState READ contentState NOTIFY contentChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY contentChanged)
  Q_PROPERTY(zorva::SkillRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString marketplaceQuery READ marketplaceQuery WRITE setMarketplaceQuery NOTIFY marketplaceChanged)
  Q_PROPERTY(zorva::MarketplaceResultsModel* marketplaceResults READ marketplaceResults CONSTANT)
  Q_PROPERTY(bool isSearchingMarketplace READ isSearchingMarketplace NOTIFY marketplaceChanged)
  Q_PROPERTY(QString marketplaceInstalling READ marketplaceInstalling NOTIFY marketplaceChanged)
  Q_PROPERTY(QString marketplaceError READ marketplaceError NOTIFY marketplaceChanged)
  Q_PROPERTY(bool marketplaceEmpty READ marketplaceEmpty NOTIFY marketplaceChanged)
 public:
  // What the content area shows, the first that applies.
  enum ContentState { Marketplace, Loading, Error, Grid };
  Q_ENUM(ContentState)

  // Over the shared service: what the main window's skills section makes.
  explicit AgentSkillsPage(QObject* parent = nullptr);
  explicit AgentSkillsPage(AgentSkillsService& service, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  std::optional<SkillCategory> selectedCategory() const { return category_; }
  int selectedCategoryValue() const { return category_ ? int(*category_) : -1; }
  QVariantList categories() const;
  bool showMarketplace() const { return showMarketplace_; }
  QString installResult() const { return installResult_.value_or(QString()); }
  QString readyTextShown() const;
  int contentState() const;
  QString errorMessage() const;
  SkillRowsModel* rows() { return &rows_; }
  const QString& marketplaceQuery() const { return marketplaceQuery_; }
  void setMarketplaceQuery(const QString& text);
  MarketplaceResultsModel* marketplaceResults() { return &results_; }
  bool isSearchingMarketplace() const { return searching_; }
  QString marketplaceInstalling() const { return installing_.value_or(QString()); }
  const QString& marketplaceError() const { return marketplaceError_; }
  bool marketplaceEmpty() const { return results_.rowCount() == 0 && !searching_; }

  // The category pill's value: -1 for "Все".
  Q_INVOKABLE void selectCategory(int value);
  Q_INVOKABLE void toggleMarketplace();
  Q_INVOKABLE void dismissInstallResult();
  // Loads when the page comes on screen, a second time when still empty.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void enableSkill(const QString& name);
  Q_INVOKABLE void requestInstall(const QString& name);
  Q_INVOKABLE void searchMarketplace();
  Q_INVOKABLE void installFromMarketplace(const QString& slug);

 Q_SIGNALS:
  void filterChanged();
  void modeChanged();
  void installResultChanged();
  void contentChanged();
  void marketplaceChanged();
  // The install request for the agent: the main window sends it as a task.
  void sendToAgent(const QString& text);

 private:
  void reindex();
  void rebuildRows();
  const AgentSkill* skillNamed(const QString& name) const;
  QCoro::Task<void> appearTask();
  QCoro::Task<void> searchTask(QString query);
  QCoro::Task<void> installTask(QString slug);

  AgentSkillsService& service_;
  QList<skillspage::IndexedSkill> index_;
  SkillRowsModel rows_;
  MarketplaceResultsModel results_;
  QString searchText_;
  std::optional<SkillCategory> category_;
  bool showMarketplace_ = false;
  std::optional<QString> installResult_;
  QString marketplaceQuery_;
  bool searching_ = false;
  std::optional<QString> installing_;
  QString marketplaceError_;
};

}  // namespace zorva
