#pragma once
// Salted PBKDF2-SHA256 password hashes, stored as "pbkdf2-sha256$<iterations>$<salt>$<key>"
// (salt and key in base64). The iteration count travels with each hash so it can be raised later.
#include <QString>

namespace PasswordHash {

constexpr int kDefaultIterations = 20000;

QString make(const QString &password, int iterations = kDefaultIterations);

// False for a wrong password and for a malformed or empty hash.
bool verify(const QString &password, const QString &hash);

// The iterations a hash was made with, which is what checking a password against it costs; 0 for
// a malformed or empty hash.
int iterationsOf(const QString &hash);

// How many passwords have been checked against a well-formed hash in this process, each at the
// hash's full cost (tests see a check done where its time is all that shows).
quint64 verifications();

} // namespace PasswordHash
