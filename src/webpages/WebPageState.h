#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace zorva::webpages {

// What one formula view shows: the page for its inputs and the height the
// page reported. The page is rebuilt only when the formula, the display mode
// or the colour changes, so a streamed answer that re-lays its blocks does
// not reload (and flicker) every formula.
class FormulaPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString formula READ formula WRITE setFormula NOTIFY inputsChanged)
  Q_PROPERTY(bool isBlock READ isBlock WRITE setIsBlock NOTIFY inputsChanged)
  Q_PROPERTY(QString textColor READ textColor WRITE setTextColor NOTIFY inputsChanged)
  Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
  Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)
  Q_PROPERTY(qreal height READ height NOTIFY heightChanged)

 public:
  explicit FormulaPageState(QObject* parent = nullptr);

  QString formula() const { return formula_; }
  void setFormula(const QString& v);
  bool isBlock() const { return isBlock_; }
  void setIsBlock(bool v);
  QString textColor() const { return textColor_; }
  void setTextColor(const QString& v);
  QString html() const { return html_; }
  QUrl baseUrl() const;
  qreal height() const { return height_; }

  // A console line of the page: a height report above 10 sizes the view to
  // it plus 8; anything else is ignored.
  Q_INVOKABLE void consoleMessage(const QString& message);

 Q_SIGNALS:
  void inputsChanged();
  void htmlChanged();
  void heightChanged();

 private:
  void rebuild();

  QString formula_;
  bool isBlock_ = false;
  QString textColor_ = QStringLiteral("#ffffff");
  QString html_;
  qreal height_ = 40;
};

// What one diagram view shows. The height only grows: a reload for a new
// source or appearance keeps the largest height reported so far.
class MermaidPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputsChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
  Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
  Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)
  Q_PROPERTY(qreal height READ height NOTIFY heightChanged)

 public:
  explicit MermaidPageState(QObject* parent = nullptr);

  QString code() const { return code_; }
  void setCode(const QString& v);
  bool dark() const { return dark_; }
  void setDark(bool v);
  QString html() const { return html_; }
  QUrl baseUrl() const;
  qreal height() const { return height_; }

  // A height the page's script posted: grows the view, whatever its size.
  Q_INVOKABLE void consoleMessage(const QString& message);
  // The body's scroll height read a second after the page loaded: counts
  // (plus 20) only above 50, which an empty page with its padding never is.
  Q_INVOKABLE void scrollHeightResult(const QVariant& value);

 Q_SIGNALS:
  void inputsChanged();
  void htmlChanged();
  void heightChanged();

 private:
  void rebuild();
  void grow(qreal to);

  QString code_;
  bool dark_ = false;
  QString html_;
  qreal height_ = 1;
};

}  // namespace zorva::webpages
