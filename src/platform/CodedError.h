#pragma once

#include <QString>

#include <exception>
#include <string>

namespace zorva {

// A failure told by a number its callers branch on and a text for the user.
class CodedError : public std::exception {
 public:
  CodedError(int code, QString description)
      : code_(code), description_(std::move(description)), what_(description_.toStdString()) {}
  int code() const { return code_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int code_;
  QString description_;
  std::string what_;
};

}  // namespace zorva
