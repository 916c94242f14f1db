// The transcript's rules: when the list follows its end, which message is
// pinned after a send, which view each part becomes, and that a streamed
// chunk reaches the view as one changed item.
#include "chatviewmodel/ChatMessageListModel.h"
#include "chatviewmodel/MessagePartsModel.h"
#include "chatviewmodel/PartViews.h"
#include "transcript/ThinkingText.h"
#include "transcript/TranscriptScroll.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace zorva;
using namespace zorva::transcript;
using Kind = MessageContent::Kind;

// Qt Test keeps the values of a data table by meta type, so a type used in addColumn and QFETCH
// has to be declared first. The macro specialises a Qt template, which is why these lines stand
// outside any namespace and spell the names in full.
Q_DECLARE_METATYPE(std::optional<zorva::transcript::ScrollMetrics>)
Q_DECLARE_METATYPE(zorva::transcript::ScrollMetrics)
Q_DECLARE_METATYPE(zorva::transcript::TrackerState)
Q_DECLARE_METATYPE(zorva::transcript::TrackerDecision)
Q_DECLARE_METATYPE(QList<zorva::transcript::thinking::Run>)

namespace {

// Content is passed on as given, so a caller can build a message with no content (std::nullopt) as
// well as one with an empty list; the rules are tested with both.
ChatMessage message(qint64 id, ChatMessage::Role role, std::optional<QList<MessageContent>> content) {
  ChatMessage m;
  m.id = id;
  m.chatId = 1;
  m.role = role;
  m.content = std::move(content);
  return m;
}
ChatMessage user(qint64 id, const QString& text = QStringLiteral("вопрос")) {
  return message(id, ChatMessage::Role::user, QList<MessageContent>{MessageContent::text(text)});
}
// Content is set here even for an empty list: answer(1, {}) has a list of zero parts. Rows that
// need a message without content call message() with std::nullopt instead.
ChatMessage answer(qint64 id, QList<MessageContent> parts) {
  return message(id, ChatMessage::Role::assistant, std::move(parts));
}

// Writes a row layout as text, one entry per shown part in display order: the view's name, a star
// if it streams, then the part's index in the message's content. Thus "streamingText*@1" is the
// second part, still growing; an index of -1 marks a view that stands for no part, such as the
// typing indicator.
QStringList views(const QList<ShownPart>& shown) {
  QStringList out;
  for (const ShownPart& s : shown)
    out << partViewName(s.view) + (s.streaming ? QStringLiteral("*") : QString()) + QLatin1Char('@') +
               QString::number(s.contentIndex);
  return out;
}

}  // namespace

// Checks the transcript's decisions as plain functions, then the two models built on them. Qt Test
// runs the private slots in order of declaration; a slot named x_data fills a table and x runs
// once per row of it, taking its columns by name with QFETCH, so a column's name and type must
// match in both. The early slots fix the scroll and pin rules and the choice of views and text
// runs; the last three feed messages to the models and watch what they signal or hold.
class TranscriptRulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void nearBottom_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("near");
    // The distance to the end is 1000 - offset - 500: offset 201 leaves 299 and counts as near,
    // offset 200 leaves 300 and does not, so the limit itself is outside.
    QTest::newRow("299 below") << 201.0 << true;
    QTest::newRow("exactly 300 below") << 200.0 << false;
    QTest::newRow("at the end") << 500.0 << true;
  }
  void nearBottom() {
    QFETCH(double, offset);
    QFETCH(bool, near);
    QCOMPARE(scrollMetrics(1000, offset, 500).isNearBottom, near);
  }

  // One geometry change: what is stored, followed and shown.
  void tracker_data() {
    QTest::addColumn<std::optional<ScrollMetrics>>("previous");
    QTest::addColumn<ScrollMetrics>("next");
    QTest::addColumn<TrackerState>("state");
    QTest::addColumn<TrackerDecision>("expected");
    // The near flag is written by hand here, not computed from an offset, so a row can vary it
    // apart from the heights. The fields are content height, visible height and near flag.
    const ScrollMetrics nearEnd{1000, 500, true};
    const ScrollMetrics farUp{1000, 500, false};
    // The base state: positioned, button allowed, nothing being generated. Its viewport height
    // equals the container height of most rows, so those expect no new height. In a
    // TrackerDecision an empty first or last field means "leave as it is", which differs from a
    // value of 0 or false.
    TrackerState ready;
    ready.viewportHeight = 500;
    ready.initialScrollDone = true;
    ready.scrollButtonEnabled = true;
    ready.now = 100;
    // With the button disabled a decision carries no button flag, so rows that use this state show
    // the follow rule by itself.
    TrackerState quiet = ready;
    quiet.scrollButtonEnabled = false;

    QTest::newRow("grows 10.5 at the end: follows") << std::optional(nearEnd) << ScrollMetrics{1010.5, 500, true}
                                                   << ready << TrackerDecision{{}, true, {}};
    // The growth must be more than 10: from 1000 to 1010.5 follows, from 1000 to 1010 does not.
    QTest::newRow("grows exactly 10: stays") << std::optional(nearEnd) << ScrollMetrics{1010, 500, true} << ready
                                             << TrackerDecision{};
    // Whether to follow depends on the old measurement. The growth of 1000 itself pushes the end
    // out of reach, so the new flag is already false; judging by it would lose the end after a
    // large insertion.
    QTest::newRow("grows far past the end: still follows (old was near)")
        << std::optional(nearEnd) << ScrollMetrics{2000, 500, false} << quiet << TrackerDecision{{}, true, {}};
    QTest::newRow("reader scrolled up: no follow, button shows")
        << std::optional(farUp) << ScrollMetrics{1100, 500, false} << ready << TrackerDecision{{}, false, true};
    TrackerState generating = ready;
    generating.isGenerating = true;
    // The growth of 100 from a near position would be followed in the ready state; generation
    // alone stops it.
    QTest::newRow("while generating: no follow") << std::optional(nearEnd) << ScrollMetrics{1100, 500, true}
                                                 << generating << TrackerDecision{};
    TrackerState pinned = ready;
    pinned.lastScrollToTopTime = 100 - 4.9;
    // The pin happened at 95.1 and the clock says 100, so 4.9 seconds have passed and the pinned
    // message still holds its place.
    QTest::newRow("4.9 s after a pin: no follow") << std::optional(nearEnd) << ScrollMetrics{1100, 500, true}
                                                  << pinned << TrackerDecision{};
    // The row above stored its own copy of the state, so changing the variable here does not alter
    // it. At exactly 5 seconds the hold is over.
    pinned.lastScrollToTopTime = 100 - 5.0;
    QTest::newRow("5 s after a pin: follows") << std::optional(nearEnd) << ScrollMetrics{1100, 500, true} << pinned
                                              << TrackerDecision{{}, true, {}};
    TrackerState opening = ready;
    opening.initialScrollDone = false;
    opening.viewportHeight = 0;
    // Until the initial scroll is done, growth is not followed and the button flag is not touched,
    // although the button is enabled and the end is far. The new height of 400 is still reported,
    // since it differs from the stored 0.
    QTest::newRow("opening: only the visible height") << std::optional(nearEnd) << ScrollMetrics{1100, 400, false}
                                                      << opening << TrackerDecision{400.0, false, {}};
    // A height of 0 differs from the stored 500 but must not replace it, so the first field stays
    // empty.
    QTest::newRow("container 0 keeps the visible height")
        << std::optional(nearEnd) << ScrollMetrics{1000, 0, true} << ready << TrackerDecision{};
    QTest::newRow("button disabled: flag untouched")
        << std::optional(nearEnd) << ScrollMetrics{1000, 500, false} << quiet << TrackerDecision{};
    // Starts with the button on show, so returning to the end has something to change. The
    // container also grows from 500 to 501, which gives a new viewport height in the same
    // decision.
    TrackerState shown = ready;
    shown.showScrollToBottom = true;
    QTest::newRow("back at the end: button hides") << std::optional(farUp) << ScrollMetrics{1000, 501, true}
                                                   << shown << TrackerDecision{501.0, false, false};
    // The end is far and the button is enabled, as in the row where the button shows, yet an
    // identical measurement yields no decision at all.
    QTest::newRow("same metrics twice: nothing") << std::optional(farUp) << farUp << ready << TrackerDecision{};
    // Without an earlier measurement there is no growth to compare, so the near flag alone must
    // not cause a follow.
    QTest::newRow("first measurement: no follow") << std::optional<ScrollMetrics>() << nearEnd << ready
                                                  << TrackerDecision{};
  }
  void tracker() {
    QFETCH(std::optional<ScrollMetrics>, previous);
    QFETCH(ScrollMetrics, next);
    QFETCH(TrackerState, state);
    QFETCH(TrackerDecision, expected);
    const TrackerDecision got = trackGeometry(previous, next, state);
    // Compared field by field, so a failure names the part of the decision that is wrong.
    QCOMPARE(got.viewportHeight, expected.viewportHeight);
    QCOMPARE(got.followEnd, expected.followEnd);
    QCOMPARE(got.showScrollToBottom, expected.showScrollToBottom);
  }

  // While an answer is generated, the view says so whenever the end of the
  // list is out of sight (the pinned question keeps the view still).
  void textArriving_data() {
    QTest::addColumn<bool>("generating");
    QTest::addColumn<bool>("initialScrollDone");
    QTest::addColumn<double>("contentY");  // of 2000 of content in a 600 view
    QTest::addColumn<bool>("arriving");
    // The distance is 2000 - contentY - 600, and text counts as out of sight above 56: contentY
    // 1343 leaves 57 and is told, 1344 leaves 56 and is not. This limit is much tighter than the
    // 300 of the near rule, so the near flag can't stand in for it.
    QTest::newRow("end 1000 below") << true << true << 400.0 << true;
    QTest::newRow("end 100 below (near, still out of sight)") << true << true << 1300.0 << true;
    QTest::newRow("end 57 below") << true << true << 1343.0 << true;
    QTest::newRow("end 56 below: the last row's end shows") << true << true << 1344.0 << false;
    QTest::newRow("at the end") << true << true << 1400.0 << false;
    QTest::newRow("not generating") << false << true << 400.0 << false;
    QTest::newRow("chat still being positioned") << true << false << 400.0 << false;
  }
  void textArriving() {
    QFETCH(bool, generating);
    QFETCH(bool, initialScrollDone);
    QFETCH(double, contentY);
    QFETCH(bool, arriving);
    QCOMPARE(textArrivingOutOfView(generating, initialScrollDone, scrollMetrics(2000, contentY, 600)), arriving);
    // Neither check depends on the row, so both simply repeat with each one. Without a measurement
    // nothing is claimed to be out of sight.
    QVERIFY(!textArrivingOutOfView(true, true, std::nullopt));
    QVERIFY(!textArrivingOutOfView(true, true, scrollMetrics(2000, 0, 0)));  // not laid out yet
  }

  void scrollToEnd() {
    // The first argument is a gate that even a forced call can't pass. Once it is open, missing
    // metrics allow the scroll, and known metrics refuse it when the content exceeds the view by
    // 10 or less, unless forced: 510 in 500 stays, 511 scrolls.
    QVERIFY(!shouldScrollToEnd(false, true, std::nullopt));
    QVERIFY(shouldScrollToEnd(true, false, std::nullopt));
    QVERIFY(!shouldScrollToEnd(true, false, ScrollMetrics{510, 500, true}));  // fits (within 10)
    QVERIFY(shouldScrollToEnd(true, true, ScrollMetrics{510, 500, true}));    // forced
    QVERIFY(shouldScrollToEnd(true, false, ScrollMetrics{511, 500, true}));
  }

  void pin_data() {
    QTest::addColumn<QList<ChatMessage>>("messages");
    // Zero can stand for "no target" because the ids in the rows start at 1.
    QTest::addColumn<qint64>("target");  // 0: none
    QTest::newRow("empty") << QList<ChatMessage>{} << qint64(0);
    QTest::newRow("last is the user's") << QList{answer(1, {MessageContent::text("a")}), user(2)} << qint64(2);
    // This is the shape of the list just after a send. The target is the user's message before the
    // last one, as long as the answer at the end has no text yet.
    QTest::newRow("sent: user then empty answer")
        << QList{user(1), message(2, ChatMessage::Role::assistant, std::nullopt)} << qint64(1);
    // Thinking and media don't count as text, so the question is still the target.
    QTest::newRow("answer with only thinking and media")
        << QList{user(1), answer(2, {MessageContent::thinking("хм"), MessageContent::image("https://x/a.png")})}
        << qint64(1);
    QTest::newRow("answer already has text") << QList{user(1), answer(2, {MessageContent::text("да")})} << qint64(0);
    QTest::newRow("empty text part counts as none")
        << QList{user(1), answer(2, {MessageContent::text(QString())})} << qint64(1);
    // An answer without text is not enough: the message before it must be the user's. With another
    // answer there, or with nothing there as in the next row, there is no target.
    QTest::newRow("two answers at the end") << QList{answer(1, {}), answer(2, {})} << qint64(0);
    QTest::newRow("one answer alone") << QList{answer(1, {})} << qint64(0);
  }
  void pin() {
    QFETCH(QList<ChatMessage>, messages);
    QFETCH(qint64, target);
    QCOMPARE(pinTarget(messages).value_or(0), target);
  }

  void assistantParts_data() {
    QTest::addColumn<MessageContent>("part");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<QString>("view");
    QTest::newRow("text streaming") << MessageContent::text("a") << true << "streamingText";
    QTest::newRow("text done") << MessageContent::text("a") << false << "markdown";
    QTest::newRow("empty text done") << MessageContent::text("") << false << "none";
    // The same empty text gets no view once it is done, but keeps the streaming view while chunks
    // may still come.
    QTest::newRow("empty text streaming") << MessageContent::text("") << true << "streamingText";
    QTest::newRow("only a status line still renders") << MessageContent::text("Генерирую изображение...") << false
                                                       << "markdown";
    QTest::newRow("image") << MessageContent::image("https://h/a.png") << false << "image";
    // A media part whose payload is not a usable address is given no view; the empty music link
    // below ends the same way.
    QTest::newRow("image that is no address") << MessageContent::image("not an address") << false << "none";
    QTest::newRow("video") << MessageContent::video("https://h/v.mp4") << false << "video";
    QTest::newRow("music") << MessageContent::music("https://h/m.mp3") << false << "music";
    QTest::newRow("music no address") << MessageContent::music("") << false << "none";
    QTest::newRow("file") << MessageContent::file("https://h/f", "f.pdf", "application/pdf") << false << "file";
    QTest::newRow("artifact") << MessageContent::makeArtifact({"a1", "T", "code", "x", 1}) << true << "artifact";
    QTest::newRow("thinking") << MessageContent::thinking("t") << false << "thinking";
    QTest::newRow("generating file") << MessageContent::generating("file") << false << "fileSkeleton";
    // Image and video share one skeleton view and differ in its height, which skeletonHeights
    // checks; a file has a skeleton view of its own.
    QTest::newRow("generating image") << MessageContent::generating("image") << false << "mediaSkeleton";
    QTest::newRow("generating video") << MessageContent::generating("video") << false << "mediaSkeleton";
    QTest::newRow("search") << MessageContent::makeSearch({}) << false << "searchResults";
    QTest::newRow("search in progress") << MessageContent::searchInProgress("q") << false << "searchInProgress";
    QTest::newRow("unknown") << MessageContent::unknown() << false << "none";
  }
  void assistantParts() {
    QFETCH(MessageContent, part);
    QFETCH(bool, streaming);
    QFETCH(QString, view);
    QCOMPARE(partViewName(assistantPartView(part, streaming)), view);
  }

  void skeletonHeights() {
    QCOMPARE(mediaSkeletonHeight("image"), 300.0);
    QCOMPARE(mediaSkeletonHeight("video"), 200.0);
    // A kind that is not named gets the same height as a video.
    QCOMPARE(mediaSkeletonHeight(""), 200.0);
  }

  void userImages_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("https unchanged") << "https://h/a.png" << QUrl("https://h/a.png");
    QTest::newRow("file address unchanged") << "file:///tmp/a.png" << QUrl("file:///tmp/a.png");
    // The stray percent sign is not a valid escape. The text after the scheme is then taken as a
    // plain path, so the space and the percent sign remain characters of the file's name.
    QTest::newRow("unparsable file text becomes a path")
        << "file:///tmp/my photo%.png" << QUrl::fromLocalFile("/tmp/my photo%.png");
    QTest::newRow("neither") << "не адрес %%" << QUrl();
  }
  void userImages() {
    QFETCH(QString, payload);
    QFETCH(QUrl, url);
    // "No address" is written in the table as an empty QUrl, which value_or supplies when the
    // function returns nothing.
    QCOMPARE(userImageUrl(payload).value_or(QUrl()), url);
  }

  // Row layouts: thinking first, the typing indicator, which part streams.
  void layouts_data() {
    QTest::addColumn<ChatMessage>("message");
    QTest::addColumn<bool>("rowStreaming");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty answer streaming") << answer(1, {}) << true << QStringList{"typingIndicator@-1"};
    QTest::newRow("answer without content streaming")
        << message(1, ChatMessage::Role::assistant, std::nullopt) << true << QStringList{"typingIndicator@-1"};
    QTest::newRow("empty answer done") << answer(1, {}) << false << QStringList{};
    // Thinking alone is not yet an answer, so the typing indicator follows it, and the thinking
    // part is not marked as streaming.
    QTest::newRow("thinking only, streaming")
        << answer(1, {MessageContent::thinking("t")}) << true << QStringList{"thinking@0", "typingIndicator@-1"};
    // The display order differs from the content order: the thinking part at index 1 comes before
    // the text at index 0, and both keep their content indexes.
    QTest::newRow("thinking after text still first")
        << answer(1, {MessageContent::text("a"), MessageContent::thinking("t")}) << false
        << QStringList{"thinking@1", "markdown@0"};
    QTest::newRow("two texts streaming: only the last streams")
        << answer(1, {MessageContent::text("a"), MessageContent::text("b")}) << true
        << QStringList{"markdown@0", "streamingText*@1"};
    // The mark goes to the last part whatever its kind, so the text before it is already drawn as
    // finished markdown.
    QTest::newRow("artifact last streams")
        << answer(1, {MessageContent::text("a"), MessageContent::makeArtifact({"x", "T", "code", "", {}})}) << true
        << QStringList{"markdown@0", "artifact*@1"};
    // The text at index 1 is left out of the list, and the image at index 3 is dropped because its
    // payload is no address. The file keeps index 2, its place in the content rather than among
    // the shown views. The streaming flag has no effect on a user's row.
    QTest::newRow("user: attachments in order, text to the bubble")
        << message(1, ChatMessage::Role::user,
                   QList{MessageContent::image("https://h/a.png"), MessageContent::text("t"),
                         MessageContent::file("https://h/f", "f.txt", "text/plain"), MessageContent::image("%% ")})
        << true << QStringList{"userImage@0", "file@2"};
  }
  void layouts() {
    QFETCH(ChatMessage, message);
    QFETCH(bool, rowStreaming);
    QFETCH(QStringList, expected);
    QCOMPARE(views(shownParts(message, rowStreaming)), expected);
  }

  void thinkingRuns_data() {
    using R = thinking::Run;
    using S = R::Style;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<R>>("runs");
    QTest::newRow("bold and italic") << "a **b** c *d* e"
                                     << QList<R>{{S::plain, "a "}, {S::bold, "b"}, {S::plain, " c "},
                                                 {S::italic, "d"}, {S::plain, " e"}};
    // Two stars open bold first, and the nearest pair after that closes it. Of the seven
    // characters, the third star and the x become the bold text, and the seventh, a star, is left
    // over as plain.
    QTest::newRow("triple stars") << "***x***" << QList<R>{{S::bold, "*x"}, {S::plain, "*"}};
    QTest::newRow("bold never crosses a line") << "**a\nb**" << QList<R>{{S::plain, "**a\nb**"}};
    // Italic, unlike bold, may cross a line. The star that starts the second line closes the one
    // that starts the first, so the line break belongs to the italic run.
    QTest::newRow("star list: one italic across lines")
        << "* one\n* two" << QList<R>{{S::italic, " one\n"}, {S::plain, " two"}};
    QTest::newRow("inside a word") << "2*3*4" << QList<R>{{S::plain, "2"}, {S::italic, "3"}, {S::plain, "4"}};
    // A star without a partner stays inside a single plain run; the text is not split around it.
    QTest::newRow("lone star") << "x*y" << QList<R>{{S::plain, "x*y"}};
    QTest::newRow("empty") << "" << QList<R>{};
  }
  void thinkingRuns() {
    QFETCH(QString, text);
    QFETCH(QList<thinking::Run>, runs);
    QCOMPARE(thinking::inlineRuns(text), runs);
  }

  void thinkingCountsAndDisplay() {
    QCOMPARE(thinking::wordCount(""), 0);
    // Words are separated by spaces: the empty piece between two spaces is not counted, and a line
    // break does not separate, so the next line gives 1.
    QCOMPARE(thinking::wordCount("two  words"), 2);
    QCOMPARE(thinking::wordCount("two\nwords"), 1);
    // Blank space at both ends is trimmed, and the five line breaks in the middle shrink to two,
    // which leaves one empty line.
    QCOMPARE(thinking::displayText("\n  a\n\n\n\n\nb \n\n"), QStringLiteral("a\n\nb"));
    // Everything from the text is escaped in the rich form.
    QVERIFY(!thinking::richText(thinking::inlineRuns("<img src=x> **<b>**"), "#111", "#222").contains("<img"));
  }

  // A chunk changes the one growing row; a new part adds a row and turns the
  // previous text into finished text in place; the end of the stream touches
  // only flags.
  void partsModelEditsOneRow() {
    MessagePartsModel model;
    // The tester listens to the model's signals and fails the test if they contradict the model's
    // contents, such as a row count that changes without an insert or remove.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStreaming(true);
    ChatMessage m = answer(7, {MessageContent::thinking("думаю"), MessageContent::text("При")});
    model.setMessage(m);
    QCOMPARE(model.count(), 2);
    // The spies start after the first message is set, so they count later edits only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    (*m.content)[1].value += QStringLiteral("вет");
    model.setMessage(m);
    QCOMPARE(changed.count(), 1);
    // The changed row must be the text at 1; the thinking row at 0 did not change and must not be
    // signalled.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(model.data(model.index(1), MessagePartsModel::TextRole).toString(), QStringLiteral("Привет"));

    changed.clear();
    m.content->append(MessageContent::makeArtifact({"a", "Код", "code", "", {}}));
    model.setMessage(m);
    // The artifact becomes a new row 2, and the text at row 1, no longer the last part, changes
    // its view from streamingText to markdown.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);  // the text row stops streaming, in place
    QCOMPARE(model.data(model.index(1), MessagePartsModel::ViewRole).toString(), QStringLiteral("markdown"));
    QCOMPARE(model.data(model.index(2), MessagePartsModel::StreamingRole).toBool(), true);

    changed.clear();
    model.setStreaming(false);
    // Only the artifact was still streaming, so one row changes; the text had already turned into
    // markdown.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(model.index(2), MessagePartsModel::StreamingRole).toBool(), false);
    // These two spies were never cleared, so the zeros cover all the edits since the first
    // message: no row was removed and the model was not reset.
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reset.count(), 0);
  }

  void partsModelTypingIndicatorGoes() {
    MessagePartsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStreaming(true);
    ChatMessage m = answer(1, {MessageContent::thinking("t")});
    model.setMessage(m);
    // The thinking row and the typing indicator.
    QCOMPARE(model.count(), 2);
    m.content->append(MessageContent::text("о"));
    model.setMessage(m);
    // The count is again 2 because the text has taken the indicator's place, so the view of row 1
    // is checked to tell the two states apart.
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.data(model.index(1), MessagePartsModel::ViewRole).toString(), QStringLiteral("streamingText"));
  }

  // The list gives each row its parts model; only the last row streams, and
  // an edit in place reaches the row's parts model.
  void listModelKeepsPartsInStep() {
    ChatMessageListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.setMessages({user(1), answer(2, {MessageContent::text("a")})});
    list.setGenerating(true);
    // The pointer is kept through the edit and the append below, so the row's parts model must
    // remain the same object.
    auto* first = list.partsAt(1);
    QVERIFY(first->streaming());
    QVERIFY(!list.partsAt(0)->streaming());
    list.editInPlace(1, [](ChatMessage& m) { (*m.content)[0].value += QStringLiteral("bc"); });
    QCOMPARE(first->data(first->index(0), MessagePartsModel::TextRole).toString(), QStringLiteral("abc"));

    // The new answer becomes the last row, so streaming moves to it while generation goes on, and
    // the earlier answer stops.
    list.append({user(3), answer(4, {})});
    QVERIFY(!first->streaming());
    QVERIFY(list.partsAt(3)->streaming());
    QCOMPARE(list.data(list.index(3), ChatMessageListModel::IsStreamingRole).toBool(), true);
    QCOMPARE(list.data(list.index(1), ChatMessageListModel::IsStreamingRole).toBool(), false);
    list.setGenerating(false);
    QVERIFY(!list.partsAt(3)->streaming());
    // An empty answer has a row only while it streams, the typing indicator; once generation ends
    // nothing is left to show.
    QCOMPARE(list.partsAt(3)->count(), 0);
    QVERIFY(list.data(list.index(0), ChatMessageListModel::PartsRole).value<QObject*>() == list.partsAt(0));
  }
};

// The models and rules need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TranscriptRulesTest)
#include "tst_transcript_rules.moc"
