// The pure rules of the chat screen: the model catalogue and its coding, the
// enabled extra models and the remembered choice, generation types, the merge
// of file parts into fresh transcripts, chat order, and the transcript model
// announcing one row per streamed change.
#include "chatviewmodel/ChatListModel.h"
#include "chatviewmodel/ChatMessageListModel.h"
#include "chatviewmodel/GenerationType.h"
#include "chatviewmodel/ModelCatalogue.h"
#include "chatviewmodel/TranscriptMerge.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace zorva;

namespace {

// Chat id and creation time are the same for every message made here, so two messages differ only
// in id, role and content. That lets the merge tests compare whole messages with QCOMPARE.
ChatMessage message(qint64 id, ChatMessage::Role role, QList<MessageContent> content) {
  ChatMessage m;
  m.id = id;
  m.chatId = 1;
  m.role = role;
  m.createdAt = QStringLiteral("2025-01-01T00:00:00Z");
  m.content = std::move(content);
  return m;
}
// The extra parts go before the text, so user(1, "x", {file("a.pdf")}) holds the file at index 0
// and the text at index 1. The merge is expected to produce the same order, files first and then
// the message's own parts.
ChatMessage user(qint64 id, const QString& text, QList<MessageContent> extra = {}) {
  QList<MessageContent> parts = extra;
  parts.append(MessageContent::text(text));
  return message(id, ChatMessage::Role::user, parts);
}
// Equal names give equal parts, so a test can build the expected part anew instead of keeping the
// one it passed in.
MessageContent file(const QString& name) {
  return MessageContent::file(QStringLiteral("file:///tmp/") + name, name, QStringLiteral("application/pdf"));
}
// The creation time is set to the update time, so the two can never disagree about where a chat
// belongs in the order.
Chat chat(qint64 id, const QString& updatedAt, bool favorite) {
  Chat c;
  c.id = id;
  c.name = QStringLiteral("chat %1").arg(id);
  c.mode = QStringLiteral("aiplus");
  c.createdAt = updatedAt;
  c.updatedAt = updatedAt;
  c.userId = QStringLiteral("u");
  c.isFavorite = favorite;
  return c;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the ending then runs once per row, reading the columns
// with QFETCH by exactly the names and types given to addColumn. The catalogue, generation type,
// merge and order tests call free functions and compare results; the model tests also attach
// signal spies, because what a view is told matters there as much as the final rows.
class ChatViewModelRulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before every test and every table row. The user defaults outlive a single test, so both
  // keys are removed to keep a stored set of extras or a stored choice from an earlier test or run
  // out of the next one.
  void init() {
    UserDefaults::standard().remove(models::enabledExtraModelIdsKey);
    UserDefaults::standard().remove(models::lastSelectedModelKey);
  }

  // A favourite change moves one chat to where sorting the whole list puts
  // it, telling the list's views of one move; an unsorted list is sorted whole.
  void favouriteChangeKeepsTheOrder_data() {
    QTest::addColumn<QList<int>>("favourites");  // of the 8 chats, newest first
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("sortedBefore");
    // Row 5 becomes the only favourite and has to go to row 0, past five newer chats.
    QTest::newRow("pin, no favourites yet") << QList<int>{} << 5 << true;
    QTest::newRow("pin among favourites") << QList<int>{0, 1, 2} << 6 << true;
    // With rows 0 and 1 as favourites, row 2 is already where the next favourite belongs, so no
    // move is needed. This row and the one that unpins the last favourite are why the test accepts
    // zero moves as well as one.
    QTest::newRow("pin the first plain one") << QList<int>{0, 1} << 2 << true;
    // The chat at row 0 is the newest of all, so once unpinned it heads the plain chats: it lands
    // at row 2, behind the two favourites that remain.
    QTest::newRow("unpin the first") << QList<int>{0, 1, 2} << 0 << true;
    // Chat 102 shares its date with chat 103, which already stands right below it. Unpinned, it
    // must stay at row 2, which holds only if equal dates keep their present order.
    QTest::newRow("unpin the last favourite") << QList<int>{0, 1, 2} << 2 << true;
    QTest::newRow("unsorted list") << QList<int>{0} << 4 << false;
  }
  // The expected list comes from changing the flag in a plain copy and sorting all of it with
  // sortChats. The model has to reach the same list through updateAndSort, whatever shortcut it
  // takes.
  void favouriteChangeKeepsTheOrder() {
    QFETCH(QList<int>, favourites);
    QFETCH(int, row);
    QFETCH(bool, sortedBefore);
    QList<Chat> chats;
    for (int i = 0; i < 8; ++i) {
      Chat c;
      c.id = 100 + i;
      // Two pairs with equal dates: a stable sort keeps them as they stood.
      c.updatedAt = QStringLiteral("2026-01-%1T00:00:00Z").arg(20 - (i == 3 ? 2 : i == 7 ? 6 : i), 2, 10, QLatin1Char('0'));
      c.isFavorite = favourites.contains(i);
      chats << c;
    }
    // Sorting first puts the favourites on top, so the row numbers in the table refer to the
    // sorted list. Without this step the model would not start in order for every table row.
    sortChats(chats);
    ChatListModel model;
    // The tester listens to the model and checks its signals and indexes against the rules of
    // QAbstractItemModel at each change. In QtTest mode a broken rule, such as a wrong row in a
    // move, fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setChats(chats);
    if (!sortedBefore) {
      // A new chat put first, as a send does, before the favourite.
      Chat fresh;
      fresh.id = 200;
      fresh.updatedAt = QStringLiteral("2025-12-01T00:00:00Z");
      // The new chat is neither a favourite nor recent, so at row 0 it breaks the order in both
      // ways. It also shifts the others down by one: row 4 of this case is chat 103, not 104.
      model.insertAt(0, fresh);
    }
    QCOMPARE(model.isInOrder(), sortedBefore);

    Chat changed = model.at(row);
    changed.isFavorite = !changed.isFavorite;
    // Taken before updateAndSort runs, since the expected order has to start from the rows as they
    // stood. A stable sort gives a different answer for equal dates if it starts from another
    // arrangement.
    QList<Chat> expected = model.chats();
    expected[row] = changed;
    sortChats(expected);
    // Both spies are made after the setup, so the reset from setChats and the row inserted for the
    // unsorted case are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    model.updateAndSort(row, changed);
    QCOMPARE(model.chats(), expected);
    QVERIFY(model.isInOrder());
    // Only a list that was in order must avoid a reset. The unsorted one is sorted whole and may
    // announce that as a reset.
    if (sortedBefore) QCOMPARE(resets.size(), 0);
    QVERIFY(moves.size() <= 1);
  }


  // ---- catalogue ----

  void catalogueShape() {
    // The counts depend on each other: eleven models, of which the two defaults are not extras,
    // leave nine extras, and leaving gpt-3.5 out of the selector leaves ten there. Adding a model
    // to the catalogue therefore means changing several of these numbers together with the id
    // list.
    const auto& all = models::allModels();
    QCOMPARE(all.size(), 11);
    QStringList ids;
    for (const auto& m : all) {
      ids << m.id;
      QCOMPARE(m.displayName, m.name);
      QVERIFY(!m.isPro);
    }
    QCOMPARE(ids, QStringList({"aiplus", "gpt-3.5", "gpt-4", "claude-sonnet", "claude-opus", "gemini-flash",
                               "gemini-pro", "deepseek-chat", "deepseek-pro", "grok-2", "grok-4.20"}));
    QCOMPARE(all.at(2).name, QStringLiteral("ChatGPT 5.4"));
    QCOMPARE(all.at(9).name, QStringLiteral("Grok 4.1 Fast"));
    QVERIFY(all.at(0).isDefault && all.at(1).isDefault);
    QCOMPARE(models::extras().size(), 9);
    QCOMPARE(models::extras().first().id, QStringLiteral("gpt-4"));
    QCOMPARE(models::forSelector().size(), 10);
    for (const auto& m : models::forSelector()) QVERIFY(m.id != QLatin1String("gpt-3.5"));
    // Being left out of the selector does not take a model out of the catalogue: find still
    // returns gpt-3.5 by its id, while an unknown id gives an empty result.
    QVERIFY(models::find(QStringLiteral("gpt-3.5")));
    QVERIFY(!models::find(QStringLiteral("nope")));
  }

  void providerFor_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("provider");
    QTest::newRow("auto") << "aiplus" << "Авто";
    QTest::newRow("gpt prefix") << "gpt-4" << "OpenAI";
    QTest::newRow("chatgpt prefix") << "chatgpt-anything" << "OpenAI";
    QTest::newRow("claude") << "claude-opus" << "Claude";
    QTest::newRow("capital Claude matches no prefix") << "Claude-x" << "OpenAI";
    QTest::newRow("deepseek") << "deepseek-pro" << "DeepSeek";
    QTest::newRow("gemini") << "gemini-flash" << "Gemini";
    // This word counts anywhere in the id, while the others are looked for at its start. An id
    // that matches nothing falls back to OpenAI, as the rows for mistral and aiplus2 show.
    QTest::newRow("grok in the middle") << "x-grok-y" << "Grok";
    QTest::newRow("unknown") << "mistral" << "OpenAI";
    QTest::newRow("aiplus only exact") << "aiplus2" << "OpenAI";
  }
  void providerFor() {
    QFETCH(QString, id);
    QFETCH(QString, provider);
    QCOMPARE(toJsonText(models::provider(id)), provider);
  }

  void providerRawValues() {
    // The null pointer carries no data, only the enum type that the text should be turned into.
    // Raw values must match exactly, letter case included, and an unknown text gives an empty
    // result instead of a default.
    QCOMPARE(fromJsonText(QStringLiteral("Авто"), static_cast<ModelProvider*>(nullptr)), ModelProvider::autoChoice);
    QCOMPARE(fromJsonText(QStringLiteral("OpenAI"), static_cast<ModelProvider*>(nullptr)), ModelProvider::openai);
    QVERIFY(!fromJsonText(QStringLiteral("openai"), static_cast<ModelProvider*>(nullptr)));
    QVERIFY(!fromJsonText(QStringLiteral("auto"), static_cast<ModelProvider*>(nullptr)));
  }

  void modelInfoCoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    // The closing brace is left off on purpose, so each row can end the object itself or add
    // another key before ending it.
    const QByteArray full =
        R"({"id":"x","name":"X","displayName":"Икс","description":"d","iconName":"cpu","isPro":true,"isDefault":false)";
    QTest::newRow("all seven keys") << full + "}" << true;
    QTest::newRow("extra key ignored") << full + R"(,"more":1})" << true;
    QTest::newRow("missing isDefault")
        << QByteArray(R"({"id":"x","name":"X","displayName":"Икс","description":"d","iconName":"cpu","isPro":true})")
        << false;
    QTest::newRow("missing isPro")
        << QByteArray(R"({"id":"x","name":"X","displayName":"Икс","description":"d","iconName":"cpu","isDefault":true})")
        << false;
    QTest::newRow("null value")
        << QByteArray(R"({"id":null,"name":"X","displayName":"Икс","description":"d","iconName":"cpu","isPro":true,"isDefault":false})")
        << false;
    QTest::newRow("wrong type")
        << QByteArray(R"({"id":"x","name":"X","displayName":"Икс","description":"d","iconName":"cpu","isPro":"yes","isDefault":false})")
        << false;
  }
  // One body serves both outcomes. If decoding succeeds where it should fail, the first QVERIFY
  // stops the test; if it throws, the catch block checks that this was expected. Only DecodeError
  // is caught, so an exception of another type fails the row.
  void modelInfoCoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    try {
      const ModelInfo m = json::decodeBytes<ModelInfo>(json);
      QVERIFY(decodes);
      QCOMPARE(m.displayName, QStringLiteral("Икс"));
      QVERIFY(m.isPro);
      // Round trip: exactly the seven keys, back to an equal record.
      const QJsonObject written = m.toJson();
      // The count and the loop work together: seven keys, with each of the coding keys among them,
      // rules out both a missing key and an added one.
      QCOMPARE(written.keys().size(), 7);
      for (const QString& key : ModelInfo::codingKeys()) QVERIFY(written.contains(key));
      QCOMPARE(json::decodeBytes<ModelInfo>(QJsonDocument(written).toJson()), m);
    } catch (const json::DecodeError&) {
      QVERIFY(!decodes);
    }
  }

  void modelInfoEquality() {
    ModelInfo a = models::allModels().at(3);
    ModelInfo b = a;
    QCOMPARE(a, b);
    // Changes only the description, to show that equality looks at more than the id.
    b.description += QLatin1Char('!');
    QVERIFY(!(a == b));
  }

  void enabledExtras() {
    // First launch: only the automatic choice.
    QSet<QString> none = models::decodeEnabledSet({});
    QVERIFY(none.isEmpty());
    QCOMPARE(models::available(none).size(), 1);
    QCOMPARE(models::available(none).first().id, QStringLiteral("aiplus"));
    QVERIFY(!models::hasExtrasEnabled(none));

    // Enabling order does not matter; catalogue order does. Base rows and
    // unknown ids stay in the set but show nowhere.
    const QSet<QString> set{"gemini-pro", "claude-opus", "gpt-3.5", "aiplus", "retired-model"};
    QStringList ids;
    for (const auto& m : models::available(set)) ids << m.id;
    QCOMPARE(ids, QStringList({"aiplus", "claude-opus", "gemini-pro"}));
    QVERIFY(models::hasExtrasEnabled(set));
    QVERIFY(!models::hasExtrasEnabled({"gpt-3.5", "aiplus"}));

    QCOMPARE(models::decodeEnabledSet(models::encodeEnabledSet(set)), set);
    const QJsonDocument stored = QJsonDocument::fromJson(models::encodeEnabledSet(set));
    QVERIFY(stored.isArray());
    QCOMPARE(stored.array().size(), 5);

    QVERIFY(models::decodeEnabledSet("not json").isEmpty());
    QVERIFY(models::decodeEnabledSet(R"({"a":1})").isEmpty());
    // One element of the wrong type empties the whole set; the valid "a" beside it is not kept.
    // Unreadable stored data thus acts like a first launch and does not throw.
    QVERIFY(models::decodeEnabledSet(R"(["a",1])").isEmpty());
  }

  // ---- generation type ----

  void generationType_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasImage");
    QTest::addColumn<QString>("type");
    QTest::newRow("image flag wins") << "найди видео" << true << "image";
    QTest::newRow("capitalised draw word") << "Нарисуй кота" << false << "image";
    QTest::newRow("image before video") << "нарисуй видео" << false << "image";
    QTest::newRow("video before search") << "найди видео" << false << "video";
    QTest::newRow("search only") << "найди рецепт" << false << "search";
    QTest::newRow("substring draw") << "withdrawal rules" << false << "image";
    QTest::newRow("substring video") << "videogames" << false << "video";
    QTest::newRow("substring search") << "researchers" << false << "search";
    // The phrase is matched with exactly one space between its words, so a doubled space leaves
    // the text without a match.
    QTest::newRow("phrase with two spaces") << "generate  image" << false << "text";
    QTest::newRow("generate image") << "Generate Image of a cat" << false << "image";
    QTest::newRow("поиск") << "ПОИСК отелей" << false << "search";
    QTest::newRow("empty") << "" << false << "text";
    QTest::newRow("plain") << "привет" << false << "text";
  }
  void generationType() {
    QFETCH(QString, text);
    QFETCH(bool, hasImage);
    QFETCH(QString, type);
    QCOMPARE(detectGenerationType(text, hasImage), type);
  }

  // ---- merge ----

  void mergeFileParts() {
    // Assistant messages untouched; a server message that has files of its own
    // stays; the files go first, then the message's own parts.
    const QList<ChatMessage> local{user(1, "вот отчёт", {file("a.pdf")}),
                                   message(2, ChatMessage::Role::ai, {MessageContent::text("вот отчёт")})};
    const QList<ChatMessage> server{user(11, "вот отчёт"), message(12, ChatMessage::Role::ai, {MessageContent::text("вот отчёт")}),
                                    user(13, "другое", {file("own.pdf")})};
    const auto merged = mergeFileAttachments(local, server);
    QCOMPARE(merged.size(), 3);
    QCOMPARE(merged.at(0).id, 11);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as the
    // start of another macro argument.
    QCOMPARE(*merged.at(0).content, (QList<MessageContent>{file("a.pdf"), MessageContent::text("вот отчёт")}));
    // The answer has the very text of the question that carries a file, so this comparison fails
    // if the merge matches by text without looking at the role.
    QCOMPARE(merged.at(1), server.at(1));
    QCOMPARE(merged.at(2), server.at(2));

    // Nothing local with files: the fresh list as it is.
    QCOMPARE(mergeFileAttachments({user(1, "x")}, server), server);
  }

  void mergeMatchesEqualTextsByPosition() {
    // Two messages with the same text: each keeps its own files, and one
    // sent without files gets none.
    const QList<ChatMessage> local{user(1, "см. файл", {file("first.pdf")}), user(2, "см. файл"),
                                   user(3, "см. файл", {file("third.pdf")})};
    const QList<ChatMessage> server{user(11, "см. файл"), user(12, "см. файл"), user(13, "см. файл"),
                                    user(14, "см. файл")};
    // The pairs are formed in order among messages of equal text: 11 with 1, 12 with 2, 13 with 3.
    // Message 2 must use up its place although it has no files; if it were skipped, third.pdf
    // would go to message 12. Message 14 has no partner left and stays as it came.
    const auto merged = mergeFileAttachments(local, server);
    QCOMPARE(merged.at(0).content->first(), file("first.pdf"));
    QCOMPARE(merged.at(1), server.at(1));
    QCOMPARE(merged.at(2).content->first(), file("third.pdf"));
    QCOMPARE(merged.at(3), server.at(3));
  }

  void mergeEmptyKeyAndNoContent() {
    ChatMessage onlyFile = message(1, ChatMessage::Role::user, {file("scan.pdf")});
    ChatMessage bare = message(11, ChatMessage::Role::user, {});
    // The fresh message has no content at all, which is different from an empty list, and the
    // merge has to create the list before it can add the file. Neither side has a text part here,
    // yet the two are still paired.
    bare.content.reset();
    const auto merged = mergeFileAttachments({onlyFile}, {bare});
    QCOMPARE(*merged.at(0).content, (QList<MessageContent>{file("scan.pdf")}));
  }

  // ---- chat order ----

  void chatOrder() {
    // Chats 3, 4 and 6 share one date. Chat 3 comes before the other two only because it is a
    // favourite, and 4 stays ahead of 6 because it stood first in this list.
    QList<Chat> list{chat(1, "2025-01-01T10:00:00Z", false), chat(2, "2025-01-03T10:00:00Z", false),
                     chat(3, "2025-01-02T10:00:00Z", true),  chat(4, "2025-01-02T10:00:00Z", false),
                     chat(5, "2025-01-04T10:00:00Z", true),  chat(6, "2025-01-02T10:00:00Z", false)};
    sortChats(list);
    QList<qint64> ids;
    for (const Chat& c : list) ids << c.id;
    // Favourites by newest first, then the others; equal times keep their order.
    QCOMPARE(ids, (QList<qint64>{5, 3, 2, 4, 6, 1}));
  }

  // ---- transcript model ----

  void streamedChangeUpdatesOneRow() {
    ChatMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMessages({user(1, "a"), message(2, ChatMessage::Role::ai, {MessageContent::text("")})});
    // The spies start after setMessages, so whatever the first filling announces does not count.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Edits go through a function given to the model, which lets the model find the row and
    // announce it. The first call reaches row 1 as the last message; the second reaches row 0 by
    // its id.
    QVERIFY(model.modifyLast([](ChatMessage& m) { (*m.content)[0].value += QStringLiteral("Здравствуйте"); }));
    QVERIFY(model.modifyById(1, [](ChatMessage& m) { m.content->append(MessageContent::text("b")); }));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 0);
    QCOMPARE(model.data(model.index(1), ChatMessageListModel::TextRole).toString(), QStringLiteral("Здравствуйте"));

    // An edit that changes nothing announces nothing.
    QVERIFY(model.modifyLast([](ChatMessage&) {}));
    QCOMPARE(changed.count(), 2);

    model.append(message(3, ChatMessage::Role::ai, {}));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.removeWhere([](const ChatMessage& m) { return m.id == 3; }), 1);
    // Two rows are left after the removal, so row 7 is out of range; the call is refused and the
    // list stays as it is.
    QVERIFY(!model.updateAt(7, user(9, "x")));
    QCOMPARE(reset.count(), 0);

    const QVariantList parts = model.data(model.index(0), ChatMessageListModel::ContentRole).toList();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toMap().value(QStringLiteral("type")).toString(), QStringLiteral("text"));
  }

  // The open chat refreshed from the service: the rows it already shows stay
  // (only an edited one is announced, new ones are inserted at the end);
  // another chat's list, or a shorter one, replaces the whole list.
  void refreshAnnouncesOnlyWhatChanged() {
    ChatMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<ChatMessage> shown{user(1, "a"), message(2, ChatMessage::Role::ai, {MessageContent::text("ответ")}),
                                   user(3, "b")};
    model.setMessages(shown);
    // The pointer is kept to show later that the refresh reuses the same parts model for this row,
    // so a view bound to it stays attached while the text changes.
    transcript::MessagePartsModel* answerParts = model.partsAt(1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy count(&model, &ChatMessageListModel::countChanged);

    // The copy shares its data with the shown list until it is written to. The edit below then
    // detaches it, so the list handed to the model earlier is not changed behind its back.
    QList<ChatMessage> fresh = shown;
    (*fresh[1].content)[0].value = QStringLiteral("ответ целиком");
    fresh.append(message(4, ChatMessage::Role::ai, {MessageContent::text("ещё")}));
    model.setMessages(fresh);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(inserted.count(), 1);
    // The second argument of rowsInserted is the first new row. Three messages were shown, so the
    // fourth comes in at row 3.
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(count.count(), 1);
    QCOMPARE(model.messages(), fresh);
    QCOMPARE(model.partsAt(1), answerParts);
    QCOMPARE(answerParts->data(answerParts->index(0), transcript::MessagePartsModel::TextRole).toString(),
             QStringLiteral("ответ целиком"));

    // The two remaining messages equal the ones already shown, so the shorter length alone causes
    // this reset. The next call then replaces the list because its only message has a different
    // id.
    model.setMessages(fresh.mid(0, 2));
    QCOMPARE(reset.count(), 1);
    model.setMessages({user(7, "другой чат")});
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.count(), 1);
  }
};

// The moc include below has to stay in this file: the class with Q_OBJECT is defined here and not
// in a header, so its generated code needs the definition above it.
ZORVA_TEST_MAIN(ChatViewModelRulesTest)
#include "tst_chatviewmodel_rules.moc"
