#pragma once
// Reading multipart/form-data bodies; Qt's HTTP server has no parser of its own.
#include <QByteArray>
#include <QList>
#include <QString>

struct MultipartPart
{
    QString name;
    QString filename;
    bool hasFilename = false; // a file part, even when its filename is ""
    QByteArray contentType;   // empty when the part carries no Content-Type line
    QByteArray bytes;
};

namespace MultipartParser {

// The boundary parameter of a Content-Type value (quoted or not); empty when there is none.
QByteArray boundaryOf(const QByteArray &contentType);

// The parts in order. Text before the first boundary (the preamble, often just CRLF) is ignored.
// Returns false and fills *error when the body is not a complete multipart body for `boundary`.
bool parse(const QByteArray &body, const QByteArray &boundary, QList<MultipartPart> *parts,
           QString *error);

} // namespace MultipartParser
