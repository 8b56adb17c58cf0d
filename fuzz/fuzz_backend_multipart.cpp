// The local backend's multipart parser: a Content-Type value, a NUL byte, then the body. A part
// never holds its body's delimiter, and the parser ends on every input within the time limit.
#include "FuzzSupport.h"

#include "MultipartParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray contentType = split < 0 ? QByteArray() : input.left(split);
    const QByteArray body = split < 0 ? input : input.mid(split + 1);

    const QByteArray boundary = MultipartParser::boundaryOf(contentType);
    QList<MultipartPart> parts;
    QString error;
    const bool parsed = MultipartParser::parse(body, boundary, &parts, &error);
    FUZZ_CHECK(parsed || !error.isEmpty());
    for (const MultipartPart &part : std::as_const(parts))
        FUZZ_CHECK(!part.bytes.contains("\r\n--" + boundary));
    return 0;
}
