/*
 * Maps a path relative to the root to the canonical path of a regular file inside it. Any
 * malformed path, missing root or file, or path that escapes the root gives an empty string.
 */
#include "ImageFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString ImageFolder::resolve(const QString &relativePath) const
{
    if (m_root.isEmpty() || relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/'))
        || relativePath.contains(QLatin1Char('\\')) || relativePath.contains(QChar(0)))
        return QString();
    for (const QString &segment : relativePath.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
    }
    const QString root = QFileInfo(m_root).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    const QFileInfo file(QDir(root).filePath(relativePath));
    const QString canonical = file.canonicalFilePath();
    // The trailing slash keeps a sibling folder such as "img2" from passing for root "img";
    // canonicalFilePath has already followed links.
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return QString();
    return canonical;
}
