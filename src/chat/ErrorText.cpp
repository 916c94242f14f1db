/*
 * Turns an exception into one line of text by trying the known error types in turn, with what()
 * read as UTF-8 for the rest.
 */
#include "chat/ErrorText.h"

#include "api/APIError.h"
#include "chat/AttachmentUpload.h"
#include "json/Json.h"

namespace zorva {

QString errorText(const std::exception& e) {
  if (auto* u = dynamic_cast<const UploadError*>(&e)) return u->description();
  if (auto* a = dynamic_cast<const APIError*>(&e)) return a->message();
  if (auto* t = dynamic_cast<const TransportError*>(&e)) return t->description();
  if (auto* d = dynamic_cast<const json::DecodeError*>(&e)) return d->message();
  return QString::fromUtf8(e.what());
}

}  // namespace zorva
