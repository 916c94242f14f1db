/*
 * Holds the state of the skills page and turns the service's skills into rows for its grid. A
 * change in the service's list rebuilds a lower-cased index; a change of search or category reuses
 * that index and goes through filtering, grouping and row making again. The steps between index
 * and rows pass pointers into the index, and the rows copy the cards they need. Marketplace
 * searches and installs run as coroutines that report back to the page if it still exists.
 */
#include "agentviewmodel/AgentSkillsPage.h"

#include "agent/AgentSkillsService.h"

namespace zorva {

namespace skillspage {

// Missing requirements win over the switch: a skill that is both ineligible and disabled counts as
// missingRequirements, so enableSkill leaves it alone.
CardState cardState(const AgentSkill& skill) {
  if (!skill.eligible) return CardState::missingRequirements;
  return skill.disabled ? CardState::switchedOff : CardState::enabled;
}

QList<IndexedSkill> indexed(const QList<AgentSkill>& skills) {
  QList<IndexedSkill> out;
  out.reserve(skills.size());
  for (const AgentSkill& skill : skills) {
    // The search text comes from the plain description while the card shows the localized one, so
    // a match need not be visible on the card.
    out.append({skill.name.toLower(), skill.description.toLower(), skill.category(),
                QVariantMap{{QStringLiteral("name"), skill.name},
                            {QStringLiteral("emoji"), skill.emoji.value_or(QStringLiteral("🧩"))},
                            {QStringLiteral("description"), skill.localizedDescription()},
                            {QStringLiteral("state"), int(cardState(skill))}}});
  }
  return out;
}

// The result points into the given list, which must outlive it and stay unchanged. Both conditions
// must hold when a category is set; without one, the text alone decides.
QList<const IndexedSkill*> filtered(const QList<IndexedSkill>& skills, const QString& searchText,
                                    std::optional<SkillCategory> category) {
  const QString needle = searchText.toLower();
  QList<const IndexedSkill*> out;
  out.reserve(skills.size());
  for (const IndexedSkill& skill : skills) {
    if (category && skill.category != *category) continue;
    if (!needle.isEmpty() && !skill.lowerName.contains(needle) && !skill.lowerDescription.contains(needle)) continue;
    out.append(&skill);
  }
  return out;
}

QList<Group> grouped(const QList<const IndexedSkill*>& skills) {
  QList<Group> groups;
  // The category's number is used as the index here, so the enum values must run from 0 to one
  // less than the length of allSkillCategories.
  QList<QList<const IndexedSkill*>> byCategory(std::size(allSkillCategories));
  for (const IndexedSkill* skill : skills) byCategory[int(skill->category)].append(skill);
  for (SkillCategory category : allSkillCategories)
    if (!byCategory[int(category)].isEmpty()) groups.append({category, byCategory[int(category)]});
  return groups;
}

QString readyText(const QList<AgentSkill>& skills) {
  const auto ready = std::count_if(skills.begin(), skills.end(), [](const AgentSkill& s) { return s.isReady(); });
  return QStringLiteral("%1/%2 готово").arg(ready).arg(skills.size());
}

}  // namespace skillspage

// ---- rows ------------------------------------------------------------------

QVariant SkillRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_.at(index.row());
  switch (role) {
    case KindRole: return row.header ? QStringLiteral("header") : QStringLiteral("cards");
    case TitleRole: return row.header ? skillCategoryTitle(row.category) : QString();
    case IconRole: return row.header ? skillCategoryIcon(row.category) : QString();
    case CardsRole: return row.cards;
  }
  return {};
}

QHash<int, QByteArray> SkillRowsModel::roleNames() const {
  return {{KindRole, "kind"}, {TitleRole, "title"}, {IconRole, "icon"}, {CardsRole, "cards"}};
}

// Five skills in a group give a header and three card rows, the last with a single card. The new
// rows are built in full before the reset begins, so views never see a half-made list.
void SkillRowsModel::setGroups(const QList<skillspage::Group>& groups) {
  QList<Row> rows;
  for (const skillspage::Group& group : groups) {
    rows.append({true, group.category, {}});
    for (qsizetype i = 0; i < group.skills.size(); i += 2) {
      Row row{false, group.category, {}};
      for (qsizetype j = i; j < std::min(i + 2, group.skills.size()); ++j) row.cards.append(group.skills.at(j)->card);
      rows.append(row);
    }
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

QVariant MarketplaceResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= results_.size()) return {};
  const MarketplaceSkill& skill = results_.at(index.row());
  return role == SlugRole ? skill.slug : role == NameRole ? skill.name : QVariant();
}

QHash<int, QByteArray> MarketplaceResultsModel::roleNames() const { return {{SlugRole, "slug"}, {NameRole, "name"}}; }

void MarketplaceResultsModel::setResults(const QList<MarketplaceSkill>& results) {
  beginResetModel();
  results_ = results;
  endResetModel();
}

// ---- the page ---------------------------------------------------------------

AgentSkillsPage::AgentSkillsPage(QObject* parent) : AgentSkillsPage(AgentSkillsService::shared(), parent) {}

// The service is held by reference and must outlive the page. The index is rebuilt before
// contentChanged goes out, so listeners find the new rows. The last call fills the grid with
// skills the service already holds, for which no signal would come.
AgentSkillsPage::AgentSkillsPage(AgentSkillsService& service, QObject* parent) : QObject(parent), service_(service) {
  connect(&service_, &AgentSkillsService::skillsChanged, this, [this] {
    reindex();
    Q_EMIT contentChanged();
  });
  connect(&service_, &AgentSkillsService::stateChanged, this, &AgentSkillsPage::contentChanged);
  reindex();
}

void AgentSkillsPage::reindex() {
  index_ = skillspage::indexed(service_.skills());
  rebuildRows();
}

// The lists of pointers live until the end of this statement, which is long enough as setGroups
// keeps none of them.
void AgentSkillsPage::rebuildRows() {
  rows_.setGroups(skillspage::grouped(skillspage::filtered(index_, searchText_, category_)));
}

void AgentSkillsPage::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  rebuildRows();
  Q_EMIT filterChanged();
}

QVariantList AgentSkillsPage::categories() const {
  QVariantList out{QVariantMap{{QStringLiteral("title"), QStringLiteral("Все")}, {QStringLiteral("value"), -1}}};
  for (SkillCategory category : allSkillCategories)
    out.append(QVariantMap{{QStringLiteral("title"), skillCategoryTitle(category)},
                           {QStringLiteral("value"), int(category)}});
  return out;
}

void AgentSkillsPage::selectCategory(int value) {
  const std::optional<SkillCategory> category =
      value >= 0 && value < int(std::size(allSkillCategories)) ? std::optional(SkillCategory(value)) : std::nullopt;
  if (category == category_) return;
  category_ = category;
  rebuildRows();
  Q_EMIT filterChanged();
}

void AgentSkillsPage::toggleMarketplace() {
  showMarketplace_ = !showMarketplace_;
  Q_EMIT modeChanged();
  // The ready text and the content state depend on the mode too, but are announced through this
  // signal.
  Q_EMIT contentChanged();
}

void AgentSkillsPage::dismissInstallResult() {
  installResult_.reset();
  Q_EMIT installResultChanged();
}

QString AgentSkillsPage::readyTextShown() const {
  if (service_.skills().isEmpty() || showMarketplace_) return {};
  return skillspage::readyText(service_.skills());
}

// The order decides: the marketplace hides the state of the skills list, and a running load comes
// before an error.
int AgentSkillsPage::contentState() const {
  if (showMarketplace_) return Marketplace;
  if (service_.isLoading()) return Loading;
  if (service_.errorMessage()) return Error;
  return Grid;
}

QString AgentSkillsPage::errorMessage() const { return service_.errorMessageText(); }

// The returned task is dropped, but the coroutine keeps running to its end without it.
void AgentSkillsPage::appear() { appearTask(); }

// The page may be gone after the first wait, so the service is kept in a local pointer and the
// page is checked before going on. Skills found by then end it without the second load.
QCoro::Task<void> AgentSkillsPage::appearTask() {
  QPointer<AgentSkillsPage> self(this);
  AgentSkillsService* service = &service_;
  auto first = service->loadSkills();
  co_await std::move(first);
  if (!self || !service->skills().isEmpty()) co_return;
  auto second = service->loadSkills();
  co_await std::move(second);
}

void AgentSkillsPage::retry() { service_.loadSkills(); }

// With equal names the first skill wins, and an unknown name gives null. Callers use the pointer
// at once and do not keep it.
const AgentSkill* AgentSkillsPage::skillNamed(const QString& name) const {
  for (const AgentSkill& skill : service_.skills())
    if (skill.name == name) return &skill;
  return nullptr;
}

void AgentSkillsPage::enableSkill(const QString& name) {
  const AgentSkill* skill = skillNamed(name);
  // The service call is a toggle, so without this check a request for a skill that is already on
  // would switch it off.
  if (!skill || skillspage::cardState(*skill) != skillspage::CardState::switchedOff) return;
  service_.toggleSkill(*skill);
}

void AgentSkillsPage::requestInstall(const QString& name) {
  if (const AgentSkill* skill = skillNamed(name)) Q_EMIT sendToAgent(AgentSkillsService::installPrompt(*skill));
}

void AgentSkillsPage::setMarketplaceQuery(const QString& text) {
  if (text == marketplaceQuery_) return;
  marketplaceQuery_ = text;
  Q_EMIT marketplaceChanged();
}

void AgentSkillsPage::searchMarketplace() {
  if (marketplaceQuery_.isEmpty()) return;
  searchTask(marketplaceQuery_);
}

// The query is taken by value, since the user can edit the page's own text while the search waits.
QCoro::Task<void> AgentSkillsPage::searchTask(QString query) {
  QPointer<AgentSkillsPage> self(this);
  searching_ = true;
  marketplaceError_.clear();
  Q_EMIT marketplaceChanged();
  auto searching = service_.searchMarketplace(query);
  const AgentSkillsService::SearchOutcome outcome = co_await std::move(searching);
  if (!self) co_return;
  // The results and the flag are both set before the signal, because marketplaceEmpty is worked
  // out from the two together.
  results_.setResults(outcome.results);
  marketplaceError_ = outcome.error;
  searching_ = false;
  Q_EMIT marketplaceChanged();
}

void AgentSkillsPage::installFromMarketplace(const QString& slug) { installTask(slug); }

QCoro::Task<void> AgentSkillsPage::installTask(QString slug) {
  QPointer<AgentSkillsPage> self(this);
  installing_ = slug;
  Q_EMIT marketplaceChanged();
  auto installing = service_.installFromMarketplace(slug);
  const QString result = co_await std::move(installing);
  if (!self) co_return;
  installResult_ = result;
  // Another install may have started meanwhile. If B began while A was running, A's end shows its
  // result but leaves B marked as installing.
  if (installing_ == slug) installing_.reset();
  Q_EMIT installResultChanged();
  Q_EMIT marketplaceChanged();
}

}  // namespace zorva
