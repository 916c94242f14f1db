// The composer's menus and the model picker as tables: labels and cost
// multipliers, the agent and depth menus, the model grouping and icons, the
// picker's choice over a real chat view model, the tooltip requests and the
// tracker of open menus.
#include "AgentChoiceStandIn.h"
#include "composercontrols/ComposerMenus.h"
#include "composercontrols/ModelSelector.h"
#include "composercontrols/TooltipHub.h"
#include "designsystem/IconRenderer.h"
#include "designsystem/MenuTracker.h"

#include "../chatviewmodel/ChatViewModelTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace zorva;
using composer::MenuItem;

namespace {

// Only the id is required. An empty name falls back to the id, so model("gpt-4") is also called
// "gpt-4", and fields not set here keep the defaults of ModelInfo.
ModelInfo model(const QString& id, const QString& name = {}, const QString& icon = QStringLiteral("cpu")) {
  ModelInfo m;
  m.id = id;
  m.name = name.isEmpty() ? id : name;
  m.iconName = icon;
  return m;
}

// Keeps the order of the list, so comparing the result checks the order of the models as well as
// their presence.
QStringList ids(const QList<ModelInfo>& models) {
  QStringList out;
  for (const ModelInfo& m : models) out << m.id;
  return out;
}

// Feeding the table's own ids back to availableOptions offers the whole table without repeating
// its ids here.
QStringList allAgentIds() {
  QStringList out;
  for (const AgentModelOption& o : agentmodels::modelOptions()) out << o.id;
  return out;
}

}  // namespace

class ComposerMenusTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before each data row as well as before each plain test, so no row sees the state of
  // another. If the start fails, Qt Test skips the body of that test.
  void init() { QVERIFY(screen_.start()); }
  void cleanup() { screen_.stop(); }

  // The rows lie on both sides of the step to a whole number: 7.96 and 1.04 are 0.04 away and lose
  // their fraction, while 1.1 is 0.1 away and keeps it. No row settles where between those
  // distances the switch happens.
  void multiplierText_data() {
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<QString>("text");
    // Qt Test stores a plain literal streamed into a row as a QString, so the column has to be
    // declared with that type.
    QTest::newRow("1.0") << 1.0 << "1";
    QTest::newRow("7.96 rounds up") << 7.96 << "8";
    QTest::newRow("11.4") << 11.4 << "11.4";
    QTest::newRow("0.6") << 0.6 << "0.6";
    QTest::newRow("19.0") << 19.0 << "19";
    QTest::newRow("21.6") << 21.6 << "21.6";
    QTest::newRow("11.0") << 11.0 << "11";
    QTest::newRow("7.8") << 7.8 << "7.8";
    QTest::newRow("1.96 just under the step") << 1.96 << "2";
    QTest::newRow("2.5 is not whole") << 2.5 << "2.5";
    // A multiplier that is not zero can still read "0", because zero is its nearest whole number.
    QTest::newRow("0.04 near zero") << 0.04 << "0";
    QTest::newRow("1.04 within the step") << 1.04 << "1";
    QTest::newRow("1.1 just past it") << 1.1 << "1.1";
  }
  void multiplierText() {
    QFETCH(double, multiplier);
    QFETCH(QString, text);
    QCOMPARE(composer::multiplierText(multiplier), text);
  }

  // The whole agent table, and the labels of chosen, unknown and table-only ids.
  void agentModelMenu() {
    const auto all = agentmodels::availableOptions(allAgentIds());
    const QList<MenuItem> items = composer::agentModelItems(all);
    // QCOMPARE leaves the test on a mismatch, so this count also protects the fixed indexes below,
    // up to items[10].
    QCOMPARE(items.size(), 11);
    // An entry's text is the name, three spaces, the × sign and the text of the multiplier. The
    // extra parentheses keep the macro from splitting the braces at their comma.
    QCOMPARE(items[0], (MenuItem{"auto", "Авто   ×1"}));
    QCOMPARE(items[2], (MenuItem{"grok-4.20", "Grok 4.2   ×11"}));
    QCOMPARE(items[3], (MenuItem{"gpt-5.4", "GPT 5.4   ×21.6"}));
    QCOMPARE(items[4], (MenuItem{"claude-sonnet-4-6", "Claude Sonnet 4.6   ×11.4"}));
    // The name is taken from the table and not built from the id, so the two may show different
    // numbers.
    QCOMPARE(items[5], (MenuItem{"claude-opus-4-6", "Claude Opus 4.7   ×19"}));
    QCOMPARE(items[6], (MenuItem{"deepseek-v4-flash", "DeepSeek V4   ×0.6"}));
    QCOMPARE(items[10], (MenuItem{"gpt-5.4-codex", "GPT Codex   ×11.4"}));

    // Available rows keep the table's order whatever the order of the ids.
    const auto some = agentmodels::availableOptions({"gpt-5.4-codex", "nope", "auto"});
    QCOMPARE(composer::agentModelItems(some), (QList<MenuItem>{{"auto", "Авто   ×1"}, {"gpt-5.4-codex", "GPT Codex   ×11.4"}}));
    QVERIFY(composer::agentModelItems({}).isEmpty());

    // This option is built by hand with an id that the table also has. The entry must use the name
    // and multiplier it is given, so 7.96 becomes ×8 and the table's ×1 is not used.
    AgentModelOption renamed{"auto", "Авто (аккаунт)", 7.96};
    QCOMPARE(composer::agentModelItems({renamed}), (QList<MenuItem>{{"auto", "Авто (аккаунт)   ×8"}}));
    // The name is looked up in three steps: the options passed in come first, then the whole
    // table, then the id itself. Here "auto" stops at the first, "claude-opus-4-6" is not in some
    // and stops at the second, and "my-own-model" reaches the third.
    QCOMPARE(composer::agentModelName("auto", {renamed}), QStringLiteral("Авто (аккаунт)"));
    QCOMPARE(composer::agentModelName("claude-opus-4-6", some), QStringLiteral("Claude Opus 4.7"));
    QCOMPARE(composer::agentModelName("my-own-model", some), QStringLiteral("my-own-model"));

    // An offer in any order, with an unknown id: table order, unknown left out.
    const auto offered = agentmodels::availableOptions(
        {"deepseek-v4-flash", "claude-opus-4-6", "auto", "claude-sonnet-4-6", "deepseek-v4-pro", "unknown"});
    QCOMPARE(composer::agentModelItems(offered), (QList<MenuItem>{
                                                     {"auto", "Авто   ×1"},
                                                     {"claude-sonnet-4-6", "Claude Sonnet 4.6   ×11.4"},
                                                     {"claude-opus-4-6", "Claude Opus 4.7   ×19"},
                                                     {"deepseek-v4-flash", "DeepSeek V4   ×0.6"},
                                                     {"deepseek-v4-pro", "DeepSeek V4 Pro   ×7.8"},
                                                 }));
    // Not offered now, but known.
    QCOMPARE(composer::agentModelName("gpt-5.4-codex", offered), QStringLiteral("GPT Codex"));
  }

  void chatAndDepthLabels() {
    const QList<ModelInfo> catalogue{model("aiplus", "Авто"), model("claude-opus", "Claude Opus 4.7")};
    QCOMPARE(composer::chatModelName(catalogue, "claude-opus"), QStringLiteral("Claude Opus 4.7"));
    // Unlike the agent's lookup, an id missing from the catalogue gives a general label and not
    // the id. An empty catalogue gives the same label.
    QCOMPARE(composer::chatModelName(catalogue, "gpt-3.5"), QStringLiteral("Модель"));
    QCOMPARE(composer::chatModelName({}, "aiplus"), QStringLiteral("Модель"));
    QCOMPARE(composer::chatModelItems(catalogue),
             (QList<MenuItem>{{"aiplus", "Авто"}, {"claude-opus", "Claude Opus 4.7"}}));

    const QList<MenuItem> depths = composer::thinkingItems();
    QStringList depthIds;
    for (const MenuItem& item : depths) depthIds << item.id;
    // The order matters to keyboard use: a menu starts before its first entry, so five presses of
    // Down reach "high". The view test of the agent's menus relies on that.
    QCOMPARE(depthIds, (QStringList{"off", "minimal", "low", "medium", "high", "xhigh"}));
    QCOMPARE(depths.first(), (MenuItem{"off", "Без размышлений"}));
    QCOMPARE(composer::thinkingLevelName("high"), QStringLiteral("Глубокое"));
    QCOMPARE(composer::thinkingLevelName("xhigh"), QStringLiteral("Максимальное"));
    QCOMPARE(composer::thinkingLevelName("off"), QStringLiteral("Без размышлений"));
    // Unknown and empty levels share one general label, so the button is never left without text.
    QCOMPARE(composer::thinkingLevelName("ultra"), QStringLiteral("Думать"));
    QCOMPARE(composer::thinkingLevelName(""), QStringLiteral("Думать"));
  }

  // The menus' objects over the real chat view model and the agent seam:
  // a choice reaches the view model, and the label follows.
  void menusFollowTheirViewModels() {
    auto vm = screen_.makeViewModel();
    vm->setSelectedModel(QStringLiteral("aiplus"));
    ChatModelMenu chatMenu;
    // The spy exists before the view model is attached, so signals from attaching may be counted
    // along with those of the choice. The check below is therefore a lower bound and not an exact
    // number.
    QSignalSpy changed(&chatMenu, &ChatModelMenu::changed);
    chatMenu.setViewModelObject(vm.get());
    QCOMPARE(chatMenu.items().size(), vm->allModelsForSelector().size());
    chatMenu.select(QStringLiteral("claude-opus"));
    QCOMPARE(vm->selectedModel(), QStringLiteral("claude-opus"));
    QCOMPARE(chatMenu.label(), QStringLiteral("Claude Opus 4.7"));
    QCOMPARE(chatMenu.selected(), QStringLiteral("claude-opus"));
    QVERIFY(changed.count() >= 2);
    // The setter takes a QObject, so an object of the wrong type compiles. It must also drop the
    // earlier view model, or the old label and items would remain.
    chatMenu.setViewModelObject(&chatMenu);  // not a chat view model: none
    QCOMPARE(chatMenu.label(), QStringLiteral("Модель"));
    QVERIFY(chatMenu.items().isEmpty());

    test::AgentChoiceStandIn agent;
    agent.availableIds = {"auto", "deepseek-v4-flash"};
    AgentModelMenus agentMenus;
    agentMenus.setAgentObject(&agent);
    QCOMPARE(agentMenus.modelLabel(), QStringLiteral("Авто"));
    QCOMPARE(agentMenus.modelItems().size(), 2);
    QCOMPARE(agentMenus.thinkingLabel(), QStringLiteral("Среднее"));
    // Created after the agent is attached, so the exact count of 2 below covers one signal for
    // each of the two selections.
    QSignalSpy agentChanged(&agentMenus, &AgentModelMenus::changed);
    // The choice is not checked against availableIds. It is written as given, and the label is
    // then found through the whole table.
    agentMenus.selectModel(QStringLiteral("gpt-5.4"));  // not available, still in the table
    QCOMPARE(agentMenus.modelLabel(), QStringLiteral("GPT 5.4"));
    agentMenus.selectThinkingLevel(QStringLiteral("xhigh"));
    QCOMPARE(agentMenus.thinkingLabel(), QStringLiteral("Максимальное"));
    QCOMPARE(agentChanged.count(), 2);
    // The counters show that each selection wrote its own value once and left the other alone.
    QCOMPARE(agent.modelWrites, 1);
    QCOMPARE(agent.levelWrites, 1);
  }

  void grouping_data() {
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("groups");
    // Groups stand in the order of their first model, and models keep the catalogue's order within
    // a group. So gpt-5 joins gpt-4 although claude-opus comes between them.
    QTest::newRow("scattered provider")
        << QStringList{"aiplus", "gpt-4", "claude-opus", "gpt-5"} << QStringList{"Авто", "OpenAI", "Claude"}
        << QList<QStringList>{{"aiplus"}, {"gpt-4", "gpt-5"}, {"claude-opus"}};
    QTest::newRow("chatgpt and unknown ids are OpenAI")
        << QStringList{"chatgpt-4o", "mystery", "deepseek-chat"} << QStringList{"OpenAI", "DeepSeek"}
        << QList<QStringList>{{"chatgpt-4o", "mystery"}, {"deepseek-chat"}};
    // "grok" counts at any position, the other names only as a lower-case prefix. "Gemini-pro"
    // therefore falls to OpenAI, the group for whatever matches nothing.
    QTest::newRow("grok anywhere; case-sensitive prefixes")
        << QStringList{"x-grok-2", "Gemini-pro", "gemini-flash"} << QStringList{"Grok", "OpenAI", "Gemini"}
        << QList<QStringList>{{"x-grok-2"}, {"Gemini-pro"}, {"gemini-flash"}};
    // The empty lists are written with their types because each streamed value must have exactly
    // the type of its column.
    QTest::newRow("empty") << QStringList{} << QStringList{} << QList<QStringList>{};
  }
  void grouping() {
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, groups);
    QList<ModelInfo> models;
    for (const QString& id : catalogue) models << model(id);
    const auto result = modelpicker::groupModels(models);
    QStringList gotTitles;
    QList<QStringList> gotGroups;
    for (const auto& group : result) {
      // Titles and id lists are collected in step, so the same index in both describes one group.
      gotTitles << toJsonText(group.provider);
      gotGroups << ids(group.models);
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotGroups, groups);
  }

  // In each row either a drawing or a symbol is named, never both. Only the Claude and Gemini
  // marks are untinted, since they bring their own colours.
  void icons_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("aiplus sparkles") << "aiplus" << "" << "sparkles" << true;
    QTest::newRow("gpt prefix") << "gpt-4" << "model-openai" << "" << true;
    QTest::newRow("gpt inside gets the symbol") << "x-gpt" << "" << "cpu" << true;
    // Icons follow other rules than groups: chatgpt-4o is grouped under OpenAI but gets no OpenAI
    // mark, because its id does not start with "gpt".
    QTest::newRow("chatgpt gets the symbol") << "chatgpt-4o" << "" << "cpu" << true;
    QTest::newRow("claude own colours") << "claude-sonnet" << "model-claude" << "" << false;
    QTest::newRow("gemini own colours") << "gemini-pro" << "model-gemini" << "" << false;
    QTest::newRow("Gemini upper case") << "Gemini-pro" << "" << "cpu" << true;
    QTest::newRow("grok anywhere") << "x-grok-2" << "model-grok" << "" << true;
    QTest::newRow("deepseek gets the symbol") << "deepseek-chat" << "" << "cpu" << true;
  }
  void icons() {
    QFETCH(QString, id);
    QFETCH(QString, drawing);
    QFETCH(QString, symbol);
    QFETCH(bool, tinted);
    // The "cpu" passed here is the model's own symbol, used when no rule matches. The aiplus row
    // shows that it can be overruled.
    QCOMPARE(modelpicker::modelIcon(id, QStringLiteral("cpu")), (modelpicker::ModelIcon{drawing, symbol, tinted}));
  }

  // Every bundled provider mark draws something; the tinted ones take the tint.
  void bundledMarksDraw() {
    for (const char* svg : {"model-openai", "model-claude", "model-gemini", "model-grok"}) {
      const QImage image = design::renderIcon({svg, design::IconStyle::outline}, QSize(48, 48), Qt::red);
      QVERIFY2(!image.isNull(), svg);
      // Counts the pixels that are not fully transparent. An image can be valid and still blank,
      // so more than 40 of the 2304 pixels must be drawn.
      int drawn = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
      QVERIFY2(drawn > 40, svg);
    }
    // The Grok mark is centred in a wide frame: nothing in the outer quarters.
    const QImage wide = design::renderIcon({"model-grok", design::IconStyle::outline}, QSize(40, 20), Qt::red);
    // In a width of 40 the outer quarters are columns 0 to 9 and 30 to 39. Columns 5 and 34 mirror
    // each other, so a mark pushed to either side would show up in one of them.
    for (int y = 0; y < 20; ++y) {
      QCOMPARE(qAlpha(wide.pixel(5, y)), 0);
      QCOMPARE(qAlpha(wide.pixel(34, y)), 0);
    }
  }

  // The selection mark and the choice over the real chat view model.
  void pickerGroupsAndMark() {
    auto vm = screen_.makeViewModel();
    ModelSelectorController picker;
    picker.setViewModelObject(vm.get());
    // Asks the picker for its groups on each call, so every count reflects the model selected just
    // before it.
    auto countSelected = [&] {
      int n = 0;
      for (const QVariant& g : picker.groups())
        for (const QVariant& row : g.toMap().value("models").toList()) n += row.toMap().value("isSelected").toBool();
      return n;
    };
    vm->setSelectedModel(QStringLiteral("gemini-pro"));
    QCOMPARE(countSelected(), 1);
    const QVariantMap first = picker.groups().first().toMap();
    QCOMPARE(first.value("title").toString(), QStringLiteral("Авто"));
    QCOMPARE(first.value("showsHeader").toBool(), false);
    QVERIFY(picker.groups().at(1).toMap().value("showsHeader").toBool());
    // With a selected model that has no row, no other row may take the mark in its place.
    vm->setSelectedModel(QStringLiteral("gpt-3.5"));  // not offered in the picker
    QCOMPARE(countSelected(), 0);
  }

  // A new chat needs both conditions: a chat is open and the choice differs from the current
  // "aiplus". Each of the other three combinations keeps the chat state as it was.
  void pickerChoice_data() {
    QTest::addColumn<bool>("chatOpen");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("newChat");
    QTest::newRow("open chat, other model: new chat") << true << "claude-opus" << true;
    QTest::newRow("open chat, same model: only closes") << true << "aiplus" << false;
    QTest::newRow("no chat, other model") << false << "claude-opus" << false;
    QTest::newRow("no chat, same model") << false << "aiplus" << false;
  }
  void pickerChoice() {
    QFETCH(bool, chatOpen);
    QFETCH(QString, choice);
    QFETCH(bool, newChat);
    auto vm = screen_.makeViewModel();
    vm->setSelectedModel(QStringLiteral("aiplus"));
    if (chatOpen) {
      Chat chat;
      chat.id = 42;
      // The chat's mode equals the selected model, so choosing "aiplus" means the same model by
      // either measure.
      chat.mode = QStringLiteral("aiplus");
      vm->setActiveChat(chat);
    }
    vm->setCurrentInput(QStringLiteral("черновик"));
    vm->setShowingModelSelector(true);
    // Created after the chat is set, so that only changes caused by the choice are counted.
    QSignalSpy chatChanges(vm.get(), &ChatViewModel::activeChatChanged);
    ModelSelectorController picker;
    picker.setViewModelObject(vm.get());
    picker.choose(choice);
    QCOMPARE(vm->selectedModel(), choice);
    QCOMPARE(vm->showingModelSelector(), false);
    // With an open chat, another model gives true && !true, so no chat is left; the same model
    // gives true && !false, so the chat stays.
    QCOMPARE(vm->hasActiveChat(), chatOpen && !newChat);
    // A new chat clears the composer; otherwise the draft stays.
    QCOMPARE(vm->currentInput().isEmpty(), newChat);
    QCOMPARE(chatChanges.count() > 0, newChat);
  }

  void tooltipCombining_data() {
    QTest::addColumn<QList<std::optional<TooltipInfo>>>("values");
    QTest::addColumn<std::optional<TooltipInfo>>("expected");
    const TooltipInfo a{"Прикрепить файл", QStringLiteral("Ctrl+U"), {14, 0}};
    const TooltipInfo b{"Выберите модель", std::nullopt, {90, 2}};
    using L = QList<std::optional<TooltipInfo>>;
    // The empty optional is spelled out because a bare std::nullopt has a type of its own and
    // would not match the column.
    QTest::newRow("none") << L{} << std::optional<TooltipInfo>{};
    QTest::newRow("only absent") << L{std::nullopt, std::nullopt} << std::optional<TooltipInfo>{};
    QTest::newRow("absent after present keeps it") << L{a, std::nullopt} << std::optional<TooltipInfo>{a};
    // The last value present wins, while absent ones change nothing. That is why {a, b} gives b
    // but {a, absent} still gives a.
    QTest::newRow("later present replaces") << L{a, b} << std::optional<TooltipInfo>{b};
    QTest::newRow("present after absent") << L{std::nullopt, b, std::nullopt} << std::optional<TooltipInfo>{b};
  }
  void tooltipCombining() {
    using L = QList<std::optional<TooltipInfo>>;
    QFETCH(L, values);
    QFETCH(std::optional<TooltipInfo>, expected);
    QCOMPARE(TooltipHub::combine(values), expected);
  }

  void tooltipHub() {
    TooltipHub hub;
    QSignalSpy changed(&hub, &TooltipHub::currentChanged);
    // Declared after the hub and so destroyed before it, which means the hub outlives the controls
    // that published to it.
    QObject attach, menu;
    hub.publish(&attach, "Прикрепить файл", "Ctrl+U", {14, 0});
    QVERIFY(hub.visible());
    QCOMPARE(hub.shortcut(), QStringLiteral("Ctrl+U"));
    hub.publish(&attach, "Прикрепить файл", "Ctrl+U", {14, 0});  // the same again: no change
    QCOMPARE(changed.count(), 1);
    {
      // On the heap so that the test can destroy it while the hub is still in use.
      auto* moving = new QObject;
      hub.publish(moving, "Выберите модель", "", {90, 2});
      QCOMPARE(hub.text(), QStringLiteral("Выберите модель"));
      QVERIFY(hub.shortcut().isEmpty());
      delete moving;  // a destroyed control withdraws its request
    }
    // Requests are kept per control: the second one only covered the first, which shows again
    // without being published anew.
    QCOMPARE(hub.text(), QStringLiteral("Прикрепить файл"));
    hub.withdraw(&menu);  // never published
    hub.withdraw(&attach);
    QVERIFY(!hub.visible());
    // With no request left the anchor returns to the default point and does not keep the last
    // position.
    QCOMPARE(hub.anchor(), QPointF());
  }

  void menuTracker() {
    MenuTracker tracker;
    QSignalSpy began(&tracker, &MenuTracker::menuBegan);
    QSignalSpy ended(&tracker, &MenuTracker::menuEnded);
    // Signals only when the answer of anyOpen changes: once for the first menu opened and once for
    // the last one ended. The second menu's opening and the first one's closing add nothing, hence
    // 2.
    QSignalSpy openChanged(&tracker, &MenuTracker::anyOpenChanged);
    QObject first;
    auto* second = new QObject;
    tracker.menuOpened(&first);
    // Menus are tracked by identity and not by a running number. One menuClosed must be enough for
    // first, or anyOpen would stay true after second is gone.
    tracker.menuOpened(&first);  // counted once
    tracker.menuOpened(second);
    QVERIFY(tracker.anyOpen());
    tracker.menuClosed(&first);
    QVERIFY(tracker.anyOpen());
    // Ends the menu without a menuClosed call, and must still emit menuEnded, which makes the
    // second of the two counted below.
    delete second;  // a destroyed open menu ends
    QVERIFY(!tracker.anyOpen());
    tracker.menuClosed(&first);  // already closed: nothing
    QCOMPARE(began.count(), 2);
    QCOMPARE(ended.count(), 2);
    QCOMPARE(openChanged.count(), 2);
  }

 private:
  test::ScreenFixture screen_;
};

// Supplies the main function that runs the private slots. The moc file is included after it
// because a Q_OBJECT class declared in a source file needs its generated code in the same unit.
QTEST_MAIN(ComposerMenusTest)
#include "tst_composer_menus.moc"
