// Every text element of the project's QML that shows data (a chat or
// project name, a file name, a model's name, an error from the service…)
// draws it as plain text. Qt's default for Text and Label is to guess, and
// a name such as `<b>Отчёт</b> <img src="http://…">` is guessed to be markup:
// it shows bold and makes the app fetch the address. The controls' own labels
// (Button, MenuItem…) guess the same way. This test reads the QML sources and
// names every element that could do that, so a new screen cannot forget the
// format. Rich text stays only where the project builds it itself.
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

#include "support/TestSupport.h"

namespace {

// Files whose rich text the project builds itself from escaped pieces.
const QSet<QString> builtRichText = {
    QStringLiteral("qml/Transcript/ThinkingContentView.qml"),  // the thinking text, escaped and styled in C++
    QStringLiteral("qml/WebSearch/AnswerItemView.qml"),       // answer text with citation chips, escaped in C++
};

// Elements that lay text out themselves; their format decides how a value is
// read. Text and Label guess by default; TextEdit and TextArea read plain text
// unless told otherwise.
const QSet<QString> guessingTextTypes = {QStringLiteral("Text"), QStringLiteral("Label")};
const QSet<QString> textTypes = {QStringLiteral("Text"), QStringLiteral("Label"), QStringLiteral("TextEdit"),
                                 QStringLiteral("TextArea")};
// Controls whose style draws `text` through a label that guesses too.
const QSet<QString> labelledControls = {
    QStringLiteral("Button"),      QStringLiteral("ToolButton"),    QStringLiteral("RoundButton"),
    QStringLiteral("DelayButton"), QStringLiteral("MenuItem"),      QStringLiteral("MenuBarItem"),
    QStringLiteral("TabButton"),   QStringLiteral("ItemDelegate"),  QStringLiteral("CheckBox"),
    QStringLiteral("RadioButton"), QStringLiteral("Switch"),        QStringLiteral("CheckDelegate"),
    QStringLiteral("RadioDelegate"), QStringLiteral("SwitchDelegate")};

const QSet<QString> plainFormats = {QStringLiteral("Text.PlainText"), QStringLiteral("TextEdit.PlainText"),
                                    QStringLiteral("Label.PlainText"), QStringLiteral("TextArea.PlainText")};

struct Token {
  enum Kind { name, string, newline, punct, other } kind;
  QString text;
  int line;
};

// Splits QML into names (dotted names are one token), strings, newlines and
// punctuation; comments go.
QList<Token> tokenize(const QString& s) {
  QList<Token> out;
  int line = 1;
  qsizetype i = 0;
  const qsizetype n = s.size();
  auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
  auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
  while (i < n) {
    const QChar c = s.at(i);
    if (c == QLatin1Char('\n')) {
      out.append({Token::newline, QString(), line++});
      ++i;
    } else if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
      while (i < n && s.at(i) != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
      i += 2;
      while (i + 1 < n && !(s.at(i) == QLatin1Char('*') && s.at(i + 1) == QLatin1Char('/'))) {
        if (s.at(i) == QLatin1Char('\n')) ++line;
        ++i;
      }
      i += 2;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      const qsizetype start = i++;
      while (i < n && s.at(i) != c) {
        if (s.at(i) == QLatin1Char('\\')) ++i;
        else if (s.at(i) == QLatin1Char('\n')) ++line;
        ++i;
      }
      ++i;
      out.append({Token::string, s.mid(start, i - start), line});
    } else if (isNameStart(c)) {
      const qsizetype start = i;
      while (i < n && (isNamePart(s.at(i)) || (s.at(i) == QLatin1Char('.') && i + 1 < n && isNameStart(s.at(i + 1)))))
        ++i;
      out.append({Token::name, s.mid(start, i - start), line});
    } else if (c.isDigit()) {
      const qsizetype start = i;
      while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('.'))) ++i;
      out.append({Token::other, s.mid(start, i - start), line});
    } else {
      out.append({Token::punct, QString(c), line});
      ++i;
    }
  }
  return out;
}

// One object declaration and its own property values, as written.
struct QmlObject {
  QString type;
  int line = 0;
  bool componentRoot = false;  // the file's root, or an inline component
  QHash<QString, QList<Token>> properties;
};

class QmlScanner {
 public:
  explicit QmlScanner(const QString& source) : t_(tokenize(source)) {}

  QList<QmlObject> scan() {
    while (p_ < t_.size()) {
      if (isObjectStart(p_)) {
        parseObject(true);
      } else {
        ++p_;
      }
    }
    return objects_;
  }

 private:
  bool is(qsizetype at, const QString& text) const { return at < t_.size() && t_.at(at).text == text; }
  bool isTypeName(qsizetype at) const {
    if (at >= t_.size() || t_.at(at).kind != Token::name) return false;
    const QString last = t_.at(at).text.section(QLatin1Char('.'), -1);
    return !last.isEmpty() && last.at(0).isUpper();
  }
  bool isObjectStart(qsizetype at) const { return isTypeName(at) && is(at + 1, QStringLiteral("{")); }
  void skipNewlines() {
    while (p_ < t_.size() && t_.at(p_).kind == Token::newline) ++p_;
  }

  // From an opening bracket to its partner.
  void skipBalanced() {
    int depth = 0;
    do {
      const QString& x = t_.at(p_).text;
      if (t_.at(p_).kind == Token::punct) {
        if (x == QLatin1String("{") || x == QLatin1String("(") || x == QLatin1String("[")) ++depth;
        if (x == QLatin1String("}") || x == QLatin1String(")") || x == QLatin1String("]")) --depth;
      }
      ++p_;
    } while (p_ < t_.size() && depth > 0);
  }

  // A property's value up to the end of its statement; an expression goes
  // on over a line break while a bracket is open or an operator joins it.
  QList<Token> parseValue() {
    QList<Token> value;
    if (isObjectStart(p_)) {
      value.append(t_.at(p_));
      parseObject(false);
      return value;
    }
    if (is(p_, QStringLiteral("{"))) {
      const qsizetype start = p_;
      skipBalanced();
      value = t_.mid(start, p_ - start);
      return value;
    }
    static const QSet<QString> joiners = {"?", ":", "+", "-", "*", "/", "&", "|", "=", "<", ">", ",", "!", "."};
    int depth = 0;
    while (p_ < t_.size()) {
      const Token& tok = t_.at(p_);
      if (tok.kind == Token::punct) {
        if (tok.text == QLatin1String("(") || tok.text == QLatin1String("[") || tok.text == QLatin1String("{")) ++depth;
        if (tok.text == QLatin1String(")") || tok.text == QLatin1String("]") || tok.text == QLatin1String("}")) {
          if (depth == 0) break;  // the object's own closing brace
          --depth;
        }
        if (tok.text == QLatin1String(";") && depth == 0) break;
      }
      if (tok.kind == Token::newline && depth == 0) {
        qsizetype next = p_;
        while (next < t_.size() && t_.at(next).kind == Token::newline) ++next;
        const bool endsWithOperator = !value.isEmpty() && value.last().kind == Token::punct &&
                                      joiners.contains(value.last().text);
        const bool nextJoins = next < t_.size() && t_.at(next).kind == Token::punct && joiners.contains(t_.at(next).text);
        if (!endsWithOperator && !nextJoins) break;
        p_ = next;
        continue;
      }
      if (tok.kind != Token::newline) value.append(tok);
      ++p_;
    }
    return value;
  }

  void parseObject(bool componentRoot) {
    QmlObject object;
    object.type = t_.at(p_).text;
    object.line = t_.at(p_).line;
    object.componentRoot = componentRoot;
    p_ += 2;  // the type and "{"
    while (p_ < t_.size()) {
      skipNewlines();
      if (p_ >= t_.size()) break;
      const Token& tok = t_.at(p_);
      if (tok.text == QLatin1String("}")) {
        ++p_;
        break;
      }
      if (tok.kind == Token::punct && tok.text == QLatin1String(";")) {
        ++p_;
        continue;
      }
      if (isObjectStart(p_)) {
        parseObject(false);
      } else if (isTypeName(p_) && is(p_ + 1, QStringLiteral("on"))) {
        p_ += 2;  // "Behavior on x {": the object after it
        while (p_ < t_.size() && !isObjectStart(p_) && !is(p_, QStringLiteral("{"))) ++p_;
        if (isObjectStart(p_)) parseObject(false);
        else if (p_ < t_.size()) skipBalanced();
      } else if (tok.text == QLatin1String("component") && isTypeName(p_ + 1) && is(p_ + 2, QStringLiteral(":"))) {
        p_ += 3;
        if (isObjectStart(p_)) parseObject(true);
      } else if (tok.text == QLatin1String("function")) {
        while (p_ < t_.size() && !is(p_, QStringLiteral("{"))) ++p_;
        if (p_ < t_.size()) skipBalanced();
      } else if (tok.text == QLatin1String("enum")) {
        while (p_ < t_.size() && !is(p_, QStringLiteral("{"))) ++p_;
        if (p_ < t_.size()) skipBalanced();
      } else if (tok.text == QLatin1String("signal")) {
        while (p_ < t_.size() && t_.at(p_).kind != Token::newline && !is(p_, QStringLiteral(";"))) {
          if (is(p_, QStringLiteral("("))) skipBalanced();
          else ++p_;
        }
      } else if (tok.kind == Token::name &&
                 (tok.text == QLatin1String("property") || tok.text == QLatin1String("readonly") ||
                  tok.text == QLatin1String("required") || tok.text == QLatin1String("default"))) {
        // "property <type> <name>[: value]": the value may be an object.
        while (p_ < t_.size() && t_.at(p_).kind != Token::newline && !is(p_, QStringLiteral(":")) &&
               !is(p_, QStringLiteral(";")) && !is(p_, QStringLiteral("}")))
          ++p_;
        if (is(p_, QStringLiteral(":"))) {
          ++p_;
          parseValue();
        }
      } else if (tok.kind == Token::name && is(p_ + 1, QStringLiteral(":"))) {
        const QString name = tok.text;
        p_ += 2;
        object.properties.insert(name, parseValue());
      } else if (tok.kind == Token::name && is(p_ + 1, QStringLiteral("{"))) {
        p_ += 1;  // a group: "font { … }"
        skipBalanced();
      } else {
        ++p_;
      }
    }
    objects_.append(object);
  }

  QList<Token> t_;
  qsizetype p_ = 0;
  QList<QmlObject> objects_;
};

QString joined(const QList<Token>& value) {
  QStringList parts;
  for (const Token& t : value) parts.append(t.text);
  return parts.join(QLatin1Char(' '));
}

// A value that is nothing but a string literal (or a translated one) is the
// project's own text; anything else may carry data.
bool isLiteral(const QList<Token>& value) {
  if (value.size() == 1) return value.first().kind == Token::string;
  return value.size() == 4 && value.at(0).text == QLatin1String("qsTr") && value.at(2).kind == Token::string;
}

// What is wrong with the text elements of one file, one line each.
QStringList problems(const QString& file, const QString& source) {
  QStringList out;
  const bool richAllowed = builtRichText.contains(file);
  for (const QmlObject& o : QmlScanner(source).scan()) {
    const QString type = o.type.section(QLatin1Char('.'), -1);
    const QString where = QStringLiteral("%1:%2: %3").arg(file).arg(o.line).arg(o.type);
    const auto text = o.properties.find(QStringLiteral("text"));
    const bool showsData = text != o.properties.end() && !isLiteral(*text);
    if (labelledControls.contains(type)) {
      if (showsData && !o.properties.contains(QStringLiteral("contentItem")))
        out.append(where + QStringLiteral(" shows \"") + joined(*text) +
                   QStringLiteral("\" through its style's label: give it a plain-text contentItem"));
      continue;
    }
    if (!textTypes.contains(type)) continue;
    const auto format = o.properties.find(QStringLiteral("textFormat"));
    const QString formatText = format == o.properties.end() ? QString() : joined(*format);
    if (!formatText.isEmpty()) {
      if (!plainFormats.contains(formatText) && !richAllowed)
        out.append(where + QStringLiteral(" uses ") + formatText + QStringLiteral(" outside the files that build rich text"));
      continue;
    }
    if (!guessingTextTypes.contains(type)) continue;
    if (showsData)
      out.append(where + QStringLiteral(" shows \"") + joined(*text) + QStringLiteral("\" without textFormat: Text.PlainText"));
    else if (o.componentRoot)
      out.append(where + QStringLiteral(" is a reusable text element without textFormat: Text.PlainText"));
  }
  return out;
}

}  // namespace

class QmlPlainTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The check itself: what it flags and what it lets pass.
  void check_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("flagged");
    const QString head = QStringLiteral("import QtQuick\nItem {\n");
    QTest::newRow("literal") << "qml/A.qml" << head + "Text { text: \"Проекты\" }\n}" << 0;
    QTest::newRow("translated literal") << "qml/A.qml" << head + "Text { text: qsTr(\"Проекты\") }\n}" << 0;
    QTest::newRow("data without format") << "qml/A.qml" << head + "Text { text: model.name }\n}" << 1;
    QTest::newRow("data, plain") << "qml/A.qml" << head + "Text {\n text: model.name\n textFormat: Text.PlainText\n}\n}" << 0;
    QTest::newRow("literal joined with data") << "qml/A.qml" << head + "Text { text: \"Zorva \" + shell.version }\n}" << 1;
    QTest::newRow("expression over lines")
        << "qml/A.qml" << head + "Label {\n text: ready\n  ? title\n  : \"…\"\n color: \"red\"\n}\n}" << 1;
    QTest::newRow("as a property's object")
        << "qml/A.qml" << head + "Item { property Component c: Text { text: name } }\n}" << 1;
    QTest::newRow("contentItem") << "qml/A.qml" << head + "Button { contentItem: Text { text: parent.text } }\n}" << 1;
    QTest::newRow("qualified") << "qml/A.qml" << head + "Controls.Label { text: err }\n}" << 1;
    QTest::newRow("rich text elsewhere") << "qml/A.qml" << head + "Text { text: x; textFormat: Text.RichText }\n}" << 1;
    QTest::newRow("rich text where built")
        << "qml/Transcript/ThinkingContentView.qml" << head + "Text { text: x; textFormat: Text.RichText }\n}" << 0;
    QTest::newRow("reusable text root") << "qml/A.qml" << QStringLiteral("import QtQuick\nText { color: \"red\" }\n") << 1;
    QTest::newRow("inline component")
        << "qml/A.qml" << head + "component Caption: Text { font.bold: true }\nCaption { text: \"x\" }\n}" << 1;
    QTest::newRow("editor reads plain text") << "qml/A.qml" << head + "TextEdit { text: model.body }\n}" << 0;
    QTest::newRow("editor made rich") << "qml/A.qml" << head + "TextArea { text: b; textFormat: TextEdit.AutoText }\n}" << 1;
    QTest::newRow("button with data") << "qml/A.qml" << head + "Button { text: model.name }\n}" << 1;
    QTest::newRow("button with its own label")
        << "qml/A.qml" << head + "Button {\n text: model.name\n contentItem: Text { text: parent.text; textFormat: Text.PlainText }\n}\n}" << 0;
    QTest::newRow("menu item with a literal") << "qml/A.qml" << head + "Basic.MenuItem { text: \"Копировать\" }\n}" << 0;
    QTest::newRow("comments and strings hide nothing")
        << "qml/A.qml" << head + "// Text { text: a }\nText { text: \"}{ Text { text: b }\" }\n}" << 0;
  }
  void check() {
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(int, flagged);
    const QStringList found = problems(file, source);
    QVERIFY2(found.size() == flagged, qPrintable(found.join(QLatin1Char('\n'))));
  }

  // The whole tree passes.
  void everyTextOfTheProjectIsPlain() {
    QStringList found;
    int files = 0;
    const QString root = zorva::test::sourceDir();
    QDirIterator it(root + QStringLiteral("/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      ++files;
      found += problems(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
    }
    QVERIFY(files > 100);
    for (const QString& problem : found) qWarning().noquote() << problem;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 text elements above may read data as markup").arg(found.size())));
  }
};

QTEST_GUILESS_MAIN(QmlPlainTextTest)
#include "tst_qml_plain_text.moc"
