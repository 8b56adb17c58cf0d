// Multipart bodies with outside text: NUL-separated values sent as the text parts of an upload and
// read back by the local backend's parser. Each value must come back whole, in its own part.
#include "FuzzSupport.h"

#include "MultipartParser.h"
#include "core/net/DataStoreClass.h"

#include <QCoreApplication>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_multipart_body";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject parameters;
    for (const QByteArray &field : fuzz::fields(data, size))
        parameters.insert(QStringLiteral("k%1").arg(parameters.size(), 3, 10, QLatin1Char('0')),
                          QString::fromUtf8(field));
    const platform::URLRequest request = DataStoreClass::sharedInstance().SingleImageUpload_WithParameters(
        parameters, QImage(), QStringLiteral("upload"), QStringLiteral("image"));

    QList<MultipartPart> parts;
    QString error;
    const QByteArray boundary = MultipartParser::boundaryOf(request.valueForHTTPHeaderField("Content-Type"));
    FUZZ_CHECK(MultipartParser::parse(request.HTTPBody, boundary, &parts, &error));
    FUZZ_CHECK(parts.size() == parameters.size());
    qsizetype i = 0;
    for (auto it = parameters.begin(); it != parameters.end(); ++it, ++i) {
        FUZZ_CHECK(parts.at(i).name == it.key());
        FUZZ_CHECK(!parts.at(i).hasFilename);
        FUZZ_CHECK(parts.at(i).bytes == it.value().toString().toUtf8());
    }
    return 0;
}
