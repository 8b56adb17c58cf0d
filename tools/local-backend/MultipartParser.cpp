/*
 * Reads multipart/form-data bodies into a list of parts held in memory. headerParameters splits a
 * header value at its unquoted semicolons into lower-cased name/value pairs; boundaryOf uses it on
 * the Content-Type, and parse uses it on each part's Content-Disposition. parse walks the body
 * with a single position from one delimiter to the next, reading each part's header block and then
 * copying its bytes up to the next CRLF-prefixed delimiter, so a part's bytes never include the
 * CRLF that comes before its boundary.
 */
#include "MultipartParser.h"

namespace {

// Splits a header value such as `form-data; name="a"; filename="b;c.jpg"` into its parameters,
// honouring quoted strings so a ";" inside a filename does not end it.
QList<QPair<QByteArray, QByteArray>> headerParameters(const QByteArray &value)
{
    QList<QPair<QByteArray, QByteArray>> params;
    // Parameters start after the first ';', so the leading type ("form-data" or the media type) is
    // skipped, and a value with no ';' yields no parameters.
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype nameStart = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';')
            ++i;
        const QByteArray name = value.mid(nameStart, i - nameStart).trimmed().toLower();
        QByteArray paramValue;
        if (i < value.size() && value[i] == '=') {
            ++i;
            if (i < value.size() && value[i] == '"') {
                ++i;
                while (i < value.size() && value[i] != '"') {
                    // A backslash escapes the character after it, so an escaped quote stays in the
                    // value instead of ending it.
                    if (value[i] == '\\' && i + 1 < value.size())
                        ++i;
                    paramValue.append(value[i]);
                    ++i;
                }
                // With no closing quote, i runs past the end here, and the check below ends the
                // loop.
                ++i; // past closing quote
                // Anything after the closing quote, up to the next ';', is dropped.
                while (i < value.size() && value[i] != ';')
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < value.size() && value[i] != ';')
                    ++i;
                paramValue = value.mid(valueStart, i - valueStart).trimmed();
            }
        }
        // A parameter with an empty name, as from ";;" or "; =x", is skipped.
        if (!name.isEmpty())
            params.append({name, paramValue});
        if (i >= value.size() || value[i] != ';')
            break;
    }
    return params;
}

} // namespace

namespace MultipartParser {

QByteArray boundaryOf(const QByteArray &contentType)
{
    // The first "boundary" parameter wins; names were lower-cased, so "Boundary=" matches too.
    for (const auto &param : headerParameters(contentType)) {
        if (param.first == "boundary")
            return param.second;
    }
    return QByteArray();
}

bool parse(const QByteArray &body, const QByteArray &boundary, QList<MultipartPart> *parts,
           QString *error)
{
    // Cleared first, so after a failure *parts holds the parts read before the error.
    parts->clear();
    if (boundary.isEmpty()) {
        *error = QStringLiteral("multipart body without boundary");
        return false;
    }
    // For boundary "xyz": "--xyz" may stand at the very start of the body; anywhere else the
    // delimiter is "\r\n--xyz", because the line before a boundary ends with CRLF.
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;

    qsizetype pos;
    if (body.startsWith(delimiter)) {
        pos = delimiter.size();
    } else {
        // The body does not start with a delimiter, so the text before the first CRLF-prefixed one
        // is a preamble and is skipped.
        pos = body.indexOf(nextDelimiter);
        if (pos < 0) {
            *error = QStringLiteral("no boundary in multipart body");
            return false;
        }
        pos += nextDelimiter.size();
    }

    for (;;) {
        // Just after a delimiter: "--" closes the body, otherwise a part follows its line end.
        if (body.mid(pos, 2) == "--")
            return true;
        // Spaces and tabs after a delimiter are allowed before its line end.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        // A body that stops just after a delimiter gets here with an empty remainder and fails.
        if (body.mid(pos, 2) != "\r\n") {
            *error = QStringLiteral("malformed boundary line");
            return false;
        }
        pos += 2;

        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // A blank line at once means a part with no headers; this is checked first because
        // headersEnd would find a later "\r\n\r\n", perhaps inside the content.
        const qsizetype emptyHeaders = body.mid(pos, 2) == "\r\n" ? pos : -1;
        qsizetype contentStart;
        QList<QByteArray> headerLines;
        if (emptyHeaders >= 0) {
            contentStart = pos + 2;
        } else if (headersEnd >= 0) {
            // Split at '\n' only; trimmed() below removes each line's trailing '\r'.
            headerLines = body.mid(pos, headersEnd - pos).split('\n');
            contentStart = headersEnd + 4;
        } else {
            *error = QStringLiteral("part headers not terminated");
            return false;
        }

        MultipartPart part;
        for (QByteArray line : headerLines) {
            line = line.trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or starting with one, are ignored.
            if (colon <= 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                for (const auto &param : headerParameters(value)) {
                    if (param.first == "name") {
                        part.name = QString::fromUtf8(param.second);
                    } else if (param.first == "filename") {
                        part.filename = QString::fromUtf8(param.second);
                        // Set even for filename="", so an empty file field still counts as a file
                        // part.
                        part.hasFilename = true;
                    }
                }
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }

        // The content runs to the next CRLF-prefixed delimiter, so the content must not itself
        // contain that sequence; no header says how long a part is.
        const qsizetype contentEnd = body.indexOf(nextDelimiter, contentStart);
        if (contentEnd < 0) {
            *error = QStringLiteral("multipart body not closed");
            return false;
        }
        part.bytes = body.mid(contentStart, contentEnd - contentStart);
        parts->append(part);
        // The position lands just after the delimiter, where the loop's top looks for "--" or a
        // line end.
        pos = contentEnd + nextDelimiter.size();
    }
}

} // namespace MultipartParser
