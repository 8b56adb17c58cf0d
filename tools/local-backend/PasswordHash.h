#pragma once
// Salted PBKDF2-SHA256 password hashes, stored as "pbkdf2-sha256$<iterations>$<salt>$<key>"
// (salt and key in base64). The iteration count travels with each hash so it can be raised later.
#include <QString>

namespace PasswordHash {

constexpr int kDefaultIterations = 20000;

QString make(const QString &password, int iterations = kDefaultIterations);

// False for a wrong password and for a malformed or empty hash.
bool verify(const QString &password, const QString &hash);

} // namespace PasswordHash
