#pragma once

#include <QString>

#include <functional>

namespace zorva {

// Fills `size` bytes at `data` with random bytes; false when the source could
// not deliver (the batch is then dropped).
using RandomByteSource = std::function<bool(unsigned char* data, int size)>;

// The operating system's secure random generator.
RandomByteSource systemRandomBytes();

namespace applenonce {

// A one-time nonce of `length` characters from a 64-character alphabet, drawn
// in batches of 16 random bytes; bytes of 64 and above are skipped rather
// than reduced so every character is equally likely.
QString randomNonceString(int length = 32, const RandomByteSource& bytes = systemRandomBytes());

// SHA-256 of the UTF-8 bytes, as 64 lower-case hexadecimal digits. This is the
// form Apple's request and the service both receive; the raw nonce stays here.
QString sha256(const QString& text);

inline const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._");

}  // namespace applenonce
}  // namespace zorva
