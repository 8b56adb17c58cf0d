#pragma once
// The folder whose files the backend serves as images under "/quorvantel/".
#include <QString>

class ImageFolder
{
public:
    void setRoot(const QString &dir) { m_root = dir; }
    QString root() const { return m_root; }

    // The file for a path relative to the root; empty when there is none or when the path
    // (through "..", an absolute path or a link) would lead outside the root.
    QString resolve(const QString &relativePath) const;

private:
    QString m_root;
};
