/*
 * Makes and checks salted PBKDF2-SHA256 hashes in the text form "scheme$iterations$salt$key". make
 * draws a salt and derives the key. verify parses the stored text, derives the key again with the
 * same salt, iterations and key length, and compares the two in constant time. Each real
 * derivation during verify is counted in a process-wide atomic counter.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <optional>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;
std::atomic<quint64> g_verifications{0};

// The password is hashed as its UTF-8 bytes, so the same text always derives the same key for a
// given salt and iteration count.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, quint64(length));
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// A stored hash's parts; none when it is malformed.
std::optional<Parsed> parse(const QString &hash)
{
    // The text must split into exactly four pieces with the known scheme first. Standard base64
    // has no '$', so the split cannot cut a salt or key.
    const QStringList pieces = hash.split(QLatin1Char('$'));
    if (pieces.size() != 4 || pieces[0] != kScheme)
        return std::nullopt;
    Parsed parsed;
    bool ok = false;
    parsed.iterations = pieces[1].toInt(&ok);
    // Iterations that are not a number, or are zero or negative, make the hash malformed.
    if (!ok || parsed.iterations <= 0)
        return std::nullopt;
    parsed.salt = QByteArray::fromBase64(pieces[2].toLatin1());
    parsed.key = QByteArray::fromBase64(pieces[3].toLatin1());
    if (parsed.salt.isEmpty() || parsed.key.isEmpty())
        return std::nullopt;
    return parsed;
}

// Same time whatever bytes differ, so a comparison tells nothing about how close a guess was.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Lengths are compared openly. Only the contents go byte by byte, with every difference OR-ed
    // into diff.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

namespace PasswordHash {

QString make(const QString &password, int iterations)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    // The 16 salt bytes are filled as 4 quint32 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltLength / int(sizeof(quint32)));
    const QByteArray key = derive(password, salt, iterations, kKeyLength);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const QString &password, const QString &hash)
{
    const std::optional<Parsed> parsed = parse(hash);
    if (!parsed)
        return false;
    // The counter goes up only once the hash parses, so it matches the derivations actually run.
    ++g_verifications;
    // The key is derived again at the stored key's length, so older hashes keep verifying even if
    // kKeyLength changes.
    return equalConstantTime(derive(password, parsed->salt, parsed->iterations, int(parsed->key.size())), parsed->key);
}

int iterationsOf(const QString &hash)
{
    const std::optional<Parsed> parsed = parse(hash);
    return parsed ? parsed->iterations : 0;
}

quint64 verifications()
{
    return g_verifications;
}

} // namespace PasswordHash
