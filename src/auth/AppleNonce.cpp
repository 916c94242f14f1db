/*
 * Builds random nonce strings from a fixed alphabet and hashes text to hexadecimal SHA-256. The
 * random source is a function that fills a buffer and reports success.
 */
#include "auth/AppleNonce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace zorva {

RandomByteSource systemRandomBytes() {
  return [](unsigned char* data, int size) {
    QRandomGenerator* generator = QRandomGenerator::system();
    // The upper bound is exclusive, so each byte ranges from 0 to 255.
    for (int i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(generator->bounded(256));
    return true;
  };
}

namespace applenonce {

QString randomNonceString(int length, const RandomByteSource& bytes) {
  if (length <= 0) return {};
  QString result;
  result.reserve(length);
  int remaining = length;
  while (remaining > 0) {
    std::array<unsigned char, 16> batch{};
    if (!bytes(batch.data(), static_cast<int>(batch.size()))) continue;
    for (unsigned char byte : batch) {
      if (remaining == 0) break;
      // Bytes past the alphabet are dropped, not wrapped by a remainder, which could favour its
      // first characters.
      if (byte >= alphabet.size()) continue;
      result.append(alphabet.at(byte));
      --remaining;
    }
  }
  return result;
}

QString sha256(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace applenonce
}  // namespace zorva
