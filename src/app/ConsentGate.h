#pragma once

#include <QObject>
#include <QUrl>

namespace zorva {

class UserDefaults;

// The AI-data consent that covers the main window until the user accepts.
// Only accepting records it: declining explains why it is needed and leaves
// the sheet up; Escape is the decline, and closing the window records nothing.
class ConsentGate : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool consentGiven READ consentGiven NOTIFY consentGivenChanged)
  Q_PROPERTY(bool showDeclineAlert READ showDeclineAlert NOTIFY showDeclineAlertChanged)
  // The service's privacy page; empty when the website setting forms no web address.
  Q_PROPERTY(QUrl privacyPolicyURL READ privacyPolicyURL CONSTANT)
 public:
  static inline const QString storageKey = QStringLiteral("aiDataConsentGiven");

  ConsentGate(UserDefaults& defaults, const QString& websiteURL, QObject* parent = nullptr);

  bool consentGiven() const { return consentGiven_; }
  bool showDeclineAlert() const { return showDeclineAlert_; }
  QUrl privacyPolicyURL() const { return privacyPolicyURL_; }

  // "Принимаю" and Return.
  Q_INVOKABLE void accept();
  // "Отклонить" and Escape.
  Q_INVOKABLE void decline();
  // "Понятно" in the decline alert.
  Q_INVOKABLE void dismissDeclineAlert();
  Q_INVOKABLE bool openPrivacyPolicy() const;

  // The website address followed by `path`; invalid unless http(s) with a host.
  static QUrl pageURL(const QString& websiteURL, const QString& path);

 Q_SIGNALS:
  void consentGivenChanged();
  void showDeclineAlertChanged();

 private:
  UserDefaults& defaults_;
  bool consentGiven_ = false;
  bool showDeclineAlert_ = false;
  QUrl privacyPolicyURL_;
};

}  // namespace zorva
