// The window's composer over the real chat view model against the loopback
// stand-in: sends and stops in both sections (a streaming answer takes no
// second request), which files the picker attaches and what the user reads
// about the others, the focus after the sheet, and the agent menus over the
// window's agent workspace.
#include "../mainwindow/MainWindowTestSupport.h"
#include "composer/ComposerController.h"
#include "composercontrols/ComposerMenus.h"
#include "composer/FileIntake.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zorva;
using namespace zorva::test;

class ComposerTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  std::unique_ptr<MainWindowController> window;
  QTemporaryDir dir;

  ComposerController& composer() { return *window->composer(); }
  ChatViewModel& chat() { return *window->chat(); }

  // The open chat whose answers never end unless told.
  void openChatWithEndlessAnswers() {
    f.screen.chat->addChat(QStringLiteral("Рабочий"), QStringLiteral("aiplus"));
    wait(chat().loadChats());
    chat().setActiveChat(chat().chats().first());
    f.screen.chat->setAnswerScript([](qint64) {});
  }
  qsizetype frames(const QString& event) const {
    qsizetype n = 0;
    for (const QJsonObject& frame : f.screen.chat->receivedFrames())
      if (frame.value(QStringLiteral("event")).toString() == event) ++n;
    return n;
  }
  QString file(const QString& name, qint64 size) {
    QFile out(dir.filePath(name));
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write("%PDF-1.4 stand-in\n");
    out.resize(size);
    return out.fileName();
  }
  bool importAndWait(const QList<QUrl>& urls) {
    QSignalSpy idle(&window->intake(), &FileIntake::idle);
    composer().importFiles(urls);
    return idle.wait(30000) || !idle.isEmpty();
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    QVERIFY(f.start());
    window = f.makeWindow(true);
    f.runtime.set(true, false);
    chat().connect();
  }
  void cleanup() {
    window.reset();
    f.stop();
  }

  // Return while the answer streams sends nothing; the stop button stops it,
  // and then Return sends again.
  void chatReturnWhileStreaming() {
    openChatWithEndlessAnswers();
    composer().setText(QStringLiteral("Первый вопрос"));
    QVERIFY(composer().submit());
    QCOMPARE(chat().messages().size(), 2);
    QVERIFY(composer().text().isEmpty());
    QCOMPARE(composer().sendVariant(), SendVariant::ChatStop);
    QVERIFY(spinUntil([&] { return frames(QStringLiteral("send")) == 1; }));

    composer().setText(QStringLiteral("Второй вопрос"));
    QVERIFY(!composer().submit());
    QVERIFY(!composer().submitByShortcut());
    composer().send();  // the button is a stop button now: no send path
    QCOMPARE(chat().messages().size(), 2);
    QCOMPARE(composer().text(), QStringLiteral("Второй вопрос"));  // the draft stays

    composer().stop();
    QVERIFY(!chat().isGenerating());
    QCOMPARE(composer().sendVariant(), SendVariant::Send);
    QVERIFY(spinUntil([&] { return frames(QStringLiteral("abort")) == 1; }));

    QVERIFY(composer().submitByShortcut());
    QCOMPARE(chat().messages().size(), 4);
    QVERIFY(spinUntil([&] { return frames(QStringLiteral("send")) == 2; }));
  }

  // Blanks alone send nothing; with a file they go out untrimmed.
  void chatBlanksWithAFile() {
    openChatWithEndlessAnswers();
    composer().setText(QStringLiteral("   "));
    QVERIFY(!composer().canSend());
    QVERIFY(!composer().submit());
    QVERIFY(importAndWait({QUrl::fromLocalFile(file(QStringLiteral("отчёт.pdf"), 2000))}));
    QVERIFY(composer().canSend());
    QVERIFY(composer().submit());
    QCOMPARE(chat().messages().size(), 2);
    const auto& parts = *chat().messages().first().content;
    QCOMPARE(parts.last().value, QStringLiteral("   "));
    QVERIFY(!composer().hasAttachments());
  }

  // The agent section: the agent's text and state; its run takes further
  // messages by Return and the button, never by the shortcut.
  void agentSection() {
    window->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(composer().isAgent());
    QCOMPARE(composer().placeholder(), QStringLiteral("Опишите задачу для агента..."));
    composer().setText(QStringLiteral("Почини сборку"));
    QCOMPARE(f.agent->input, QStringLiteral("Почини сборку"));
    QVERIFY(chat().currentInput().isEmpty());

    f.log.clear();
    QVERIFY(composer().submit());
    f.agent->setGenerating(true);
    QCOMPARE(composer().sendVariant(), SendVariant::AgentStopAndSend);
    QVERIFY(!composer().submitByShortcut());
    QVERIFY(composer().submit());
    composer().send();
    composer().stop();
    QCOMPARE(f.log, (QStringList{QStringLiteral("agent.sendMessage:Почини сборку"),
                                 QStringLiteral("agent.sendMessage:Почини сборку"),
                                 QStringLiteral("agent.sendMessage:Почини сборку"), QStringLiteral("agent.stop")}));

    // Chat files do not make an empty agent request sendable.
    f.agent->setGenerating(false);
    composer().setText(QString());
    chat().setEditImage(QStringLiteral("https://cdn.example/cat.png"), QString());
    chat().setCurrentInput(QString());
    QVERIFY(!composer().canSend());
    QVERIFY(!composer().submit());

    // The agent menus work over the window's agent workspace.
    f.agent->modelIds = {QStringLiteral("auto"), QStringLiteral("claude-sonnet-4-6")};
    AgentModelMenus agentMenus;
    agentMenus.setAgentObject(window->agent());
    QVERIFY(agentMenus.agent());
    agentMenus.selectModel(QStringLiteral("claude-sonnet-4-6"));
    QCOMPARE(f.agent->model, QStringLiteral("claude-sonnet-4-6"));
    QCOMPARE(agentMenus.modelLabel(), QStringLiteral("Claude Sonnet 4.6"));
    QCOMPARE(agentMenus.modelItems().size(), 2);
    agentMenus.selectThinkingLevel(QStringLiteral("high"));
    QCOMPARE(agentMenus.thinkingLabel(), QStringLiteral("Глубокое"));

    // Back in the chats: the chat's text and placeholder.
    window->navigation()->setSelectedSection(SidebarSection::Chats);
    QVERIFY(!composer().isAgent());
    QCOMPARE(composer().placeholder(), QStringLiteral("Опишите изменения..."));
  }

  // Which picked files are attached, and the text the composer shows for the
  // others (it stays until the view model lets it go).
  void acceptance_data() {
    QTest::addColumn<QStringList>("names");   // "dir:" a folder, "web:" a link
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("attached");
    QTest::addColumn<QString>("error");
    QTest::newRow("a PDF") << QStringList{"отчёт.pdf"} << QList<qint64>{4000} << "aiplus" << QStringList{"отчёт.pdf"}
                           << "";
    QTest::newRow("no extension") << QStringList{"README"} << QList<qint64>{10} << "aiplus" << QStringList{}
                                  << "Формат . не поддерживается";
    QTest::newRow("too large") << QStringList{"scan.pdf"} << QList<qint64>{10'000'001} << "aiplus" << QStringList{}
                               << "Файл слишком большой. Максимум: 10 МБ";
    QTest::newRow("unsupported") << QStringList{"setup.exe"} << QList<qint64>{100} << "aiplus" << QStringList{}
                                 << "Формат .exe не поддерживается";
    QTest::newRow("video outside AI+") << QStringList{"clip.mp4"} << QList<qint64>{100} << "gpt-4" << QStringList{}
                                       << "Видео и аудио доступны только в режиме AI+";
    QTest::newRow("a folder") << QStringList{"dir:Фото"} << QList<qint64>{0} << "aiplus" << QStringList{}
                              << "Папку «Фото» нельзя прикрепить: выберите файлы";
    QTest::newRow("a link") << QStringList{"web:https://example.com/a.pdf"} << QList<qint64>{0} << "aiplus"
                            << QStringList{} << "Можно прикрепить только файлы с этого компьютера";
    // A refused file keeps its text although a later one is taken.
    QTest::newRow("refused then taken") << QStringList{"setup.exe", "notes.txt"} << QList<qint64>{100, 100}
                                        << "aiplus" << QStringList{"notes.txt"} << "Формат .exe не поддерживается";
    QTest::newRow("two taken in order") << QStringList{"b.png", "a.txt"} << QList<qint64>{100, 100} << "aiplus"
                                        << QStringList{"b.png", "a.txt"} << "";
  }
  void acceptance() {
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QString, model);
    chat().setSelectedModel(model);
    QList<QUrl> urls;
    for (int i = 0; i < names.size(); ++i) {
      const QString& n = names.at(i);
      if (n.startsWith(QLatin1String("dir:"))) {
        QDir(dir.path()).mkdir(n.mid(4));
        urls << QUrl::fromLocalFile(dir.filePath(n.mid(4)));
      } else if (n.startsWith(QLatin1String("web:"))) {
        urls << QUrl(n.mid(4));
      } else {
        urls << QUrl::fromLocalFile(file(n, sizes.at(i)));
      }
    }
    composer().setShowingAttachmentSheet(true);
    const bool anyLocalFile = std::any_of(names.begin(), names.end(), [](const QString& n) {
      return !n.startsWith(QLatin1String("dir:")) && !n.startsWith(QLatin1String("web:"));
    });
    if (anyLocalFile)
      QVERIFY(importAndWait(urls));
    else
      composer().importFiles(urls);
    QVERIFY(!composer().showingAttachmentSheet());  // handed over: the sheet closes

    QStringList attachedNames;
    for (const QVariant& v : composer().attachments()) attachedNames << v.toMap().value(QStringLiteral("filename")).toString();
    QFETCH(QStringList, attached);
    QFETCH(QString, error);
    QCOMPARE(attachedNames, attached);
    QCOMPARE(composer().errorText(), error);
    if (!composer().errorText().isEmpty()) {
      f.screen.clock.advance(2.9);
      QVERIFY(!composer().errorText().isEmpty());
      f.screen.clock.advance(0.2);
      QVERIFY(composer().errorText().isEmpty());
    }
  }

  void previewsAndRemoval() {
    // The row's model changes by the file: one row in per file added, one
    // out per file removed, never the whole list.
    QAbstractItemModel* model = composer().attachmentModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QVERIFY(importAndWait({QUrl::fromLocalFile(file(QStringLiteral("a.png"), 100)),
                           QUrl::fromLocalFile(file(QStringLiteral("b.pdf"), 100)),
                           QUrl::fromLocalFile(file(QStringLiteral("c.xlsx"), 100))}));
    const QVariantList items = composer().attachments();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).toMap().value(QStringLiteral("isImage")).toBool(), true);
    QCOMPARE(items.at(1).toMap().value(QStringLiteral("iconName")).toString(), QStringLiteral("doc.richtext"));
    QCOMPARE(items.at(2).toMap().value(QStringLiteral("iconName")).toString(), QStringLiteral("tablecells"));
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(2, 0).data(PendingAttachmentsModel::FilenameRole).toString(), QStringLiteral("c.xlsx"));
    composer().removeAttachment(items.at(1).toMap().value(QStringLiteral("id")).toString());
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(reset.size(), 0);
    QStringList left;
    for (const QVariant& v : composer().attachments()) left << v.toMap().value(QStringLiteral("filename")).toString();
    QCOMPARE(left, (QStringList{QStringLiteral("a.png"), QStringLiteral("c.xlsx")}));
    composer().removeAttachment(QStringLiteral("00000000-0000-0000-0000-000000000000"));  // gone already
    QCOMPARE(composer().attachments().size(), 2);

    // The image to edit: a link, or nothing to show.
    chat().setEditImage(QStringLiteral("https://cdn.example/cat.png"), QString());
    QCOMPARE(composer().editImageUrl(), QStringLiteral("https://cdn.example/cat.png"));
    chat().setEditImage(QStringLiteral("http://[bad"), QString());
    QVERIFY(composer().editImageUrl().isEmpty());
    composer().removeEditImage();
    QVERIFY(!chat().pendingEditImageUrl());
    QCOMPARE(composer().attachments().size(), 2);
  }

  // The mode: set by a card (also the same one again), closing the sheet;
  // kept across sends and sections; the chip's cross clears it.
  void modesAndFocus() {
    QSignalSpy focus(window.get(), &MainWindowController::inputFocusRequested);
    composer().appeared();
    f.screen.clock.advance(0.49);
    QCOMPARE(focus.size(), 0);
    f.screen.clock.advance(0.02);
    QCOMPARE(focus.size(), 1);

    composer().setShowingAttachmentSheet(true);
    composer().chooseMode(InputMode::WebSearch);
    QVERIFY(!composer().showingAttachmentSheet());
    QCOMPARE(composer().placeholder(), QStringLiteral("Найти в интернете"));
    QCOMPARE(composer().modeChipTitle(), QStringLiteral("Поиск"));
    composer().chooseMode(InputMode::WebSearch);
    QCOMPARE(composer().inputMode(), InputMode::WebSearch);
    int selected = 0;
    for (const QVariant& card : composer().modeCards()) selected += card.toMap().value(QStringLiteral("selected")).toBool();
    QCOMPARE(selected, 1);
    // Closing the sheet without files leaves the focus alone.
    f.screen.clock.advance(1);
    QCOMPARE(focus.size(), 1);

    window->navigation()->setSelectedSection(SidebarSection::Media);
    window->navigation()->setSelectedSection(SidebarSection::Chats);
    openChatWithEndlessAnswers();
    composer().setText(QStringLiteral("Новости"));
    QVERIFY(composer().submit());
    QCOMPARE(composer().inputMode(), InputMode::WebSearch);
    composer().clearMode();
    QCOMPARE(composer().placeholder(), QStringLiteral("Спросите что угодно"));

    // Files from the sheet: the sheet closes at once, and the field takes
    // the keyboard when they have arrived.
    composer().setShowingAttachmentSheet(true);
    qsizetype before = focus.size();
    QVERIFY(importAndWait({QUrl::fromLocalFile(file(QStringLiteral("x.txt"), 10))}));
    QVERIFY(!composer().showingAttachmentSheet());
    QCOMPARE(focus.size(), before + 1);
    // Closed by hand with files waiting: the field takes the keyboard 0.3 s later.
    composer().setShowingAttachmentSheet(true);
    composer().setShowingAttachmentSheet(false);
    before = focus.size();
    f.screen.clock.advance(0.29);
    QCOMPARE(focus.size(), before);
    f.screen.clock.advance(0.02);
    QCOMPARE(focus.size(), before + 1);
  }
};

QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
