#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace zorva::webpages {

// A generated page shown in a web view: its HTML, the address its bundled
// scripts load relative to, and the height the page reported.
class GeneratedPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
  Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)
  Q_PROPERTY(qreal height READ height NOTIFY heightChanged)

 public:
  QString html() const { return html_; }
  QUrl baseUrl() const;
  qreal height() const { return height_; }

 Q_SIGNALS:
  void inputsChanged();
  void htmlChanged();
  void heightChanged();

 protected:
  GeneratedPageState(qreal initialHeight, QObject* parent) : QObject(parent), height_(initialHeight) {}
  // Emits only for a page that differs from the one shown: reloads cost a flicker.
  void setHtml(const QString& page);
  void setHeight(qreal height);
  // Stores an input and rebuilds the page when it changed.
  template <class T>
  void setInput(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT inputsChanged();
    rebuild();
  }
  virtual void rebuild() = 0;

 private:
  QString html_;
  qreal height_;
};

// What one formula view shows. The page is rebuilt only when the formula, the
// display mode or the colour changes, so a streamed answer that re-lays its
// blocks does not reload (and flicker) every formula.
class FormulaPageState : public GeneratedPageState {
  Q_OBJECT
  Q_PROPERTY(QString formula READ formula WRITE setFormula NOTIFY inputsChanged)
  Q_PROPERTY(bool isBlock READ isBlock WRITE setIsBlock NOTIFY inputsChanged)
  Q_PROPERTY(QString textColor READ textColor WRITE setTextColor NOTIFY inputsChanged)
  // The typeset width an inline formula's page reported; 0 until then.
  Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY contentWidthChanged)

 public:
  explicit FormulaPageState(QObject* parent = nullptr);

  QString formula() const { return formula_; }
  void setFormula(const QString& v) { setInput(formula_, v); }
  bool isBlock() const { return isBlock_; }
  void setIsBlock(bool v) { setInput(isBlock_, v); }
  QString textColor() const { return textColor_; }
  void setTextColor(const QString& v) { setInput(textColor_, v); }
  qreal contentWidth() const { return contentWidth_; }

  // A console line of the page: a height report above 10 sizes the view to
  // it plus 8; a width report above 0 is the typeset width; anything else is
  // ignored.
  Q_INVOKABLE void consoleMessage(const QString& message);

 Q_SIGNALS:
  void contentWidthChanged();

 private:
  void rebuild() override;

  qreal contentWidth_ = 0;

  QString formula_;
  bool isBlock_ = false;
  QString textColor_ = QStringLiteral("#ffffff");
};

// What one diagram view shows. The height only grows: a reload for a new
// source or appearance keeps the largest height reported so far.
class MermaidPageState : public GeneratedPageState {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputsChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)

 public:
  explicit MermaidPageState(QObject* parent = nullptr);

  QString code() const { return code_; }
  void setCode(const QString& v) { setInput(code_, v); }
  bool dark() const { return dark_; }
  void setDark(bool v) { setInput(dark_, v); }

  // A height the page's script posted: grows the view, whatever its size.
  Q_INVOKABLE void consoleMessage(const QString& message);
  // The body's scroll height read a second after the page loaded: counts
  // (plus 20) only above 50, which an empty page with its padding never is.
  Q_INVOKABLE void scrollHeightResult(const QVariant& value);

 private:
  void rebuild() override;
  void grow(qreal to);

  QString code_;
  bool dark_ = false;
};

}  // namespace zorva::webpages
