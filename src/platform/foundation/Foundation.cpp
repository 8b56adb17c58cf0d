#include "platform/foundation/Foundation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace platform {

namespace {

QString describeNumber(const QJsonValue &number)
{
    // Whole numbers are written out in full, as the platform's number text does: an id of
    // 200000 must read "200000", never the "2e+05" of the shortest floating-point form.
    const double value = number.toDouble();
    if (std::trunc(value) == value && std::abs(value) < 9.0e18)
        return QString::number(number.toInteger());
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Texts inside a list or object description are quoted when they hold anything but letters,
// digits and underscores, as the platform's property-list description does.
QString describeNested(const QJsonValue &value, int indent, int depthLeft);

QString quotedIfNeeded(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString describeNested(const QJsonValue &value, int indent, int depthLeft)
{
    if (depthLeft <= 0 && (value.isArray() || value.isObject()))
        return value.isArray() ? QStringLiteral("(...)") : QStringLiteral("{...}");
    const QString pad(indent * 4, QLatin1Char(' '));
    const QString innerPad((indent + 1) * 4, QLatin1Char(' '));
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty())
            return QStringLiteral("(\n%1)").arg(pad);
        QStringList items;
        for (const QJsonValue &item : array)
            items << innerPad + describeNested(item, indent + 1, depthLeft - 1);
        return QStringLiteral("(\n%1\n%2)").arg(items.join(QStringLiteral(",\n")), pad);
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QString text = QStringLiteral("{\n");
        for (auto it = object.begin(); it != object.end(); ++it)
            text += innerPad + quotedIfNeeded(it.key()) + QStringLiteral(" = ")
                    + describeNested(it.value(), indent + 1, depthLeft - 1) + QStringLiteral(";\n");
        return text + pad + QLatin1Char('}');
    }
    if (value.isString())
        return quotedIfNeeded(value.toString());
    return describe(value);
}

} // namespace

QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
        return QStringLiteral("(null)");
    case QJsonValue::Null:
        return QStringLiteral("<null>");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double:
        return describeNumber(value);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return describeNested(value, 0, kDescribedDepth);
    }
    return QString();
}

QString describe(const QJsonValue &value, int maxDepth)
{
    if (value.isArray() || value.isObject())
        return describeNested(value, 0, maxDepth);
    return describe(value);
}

qint64 integerValue(const QJsonValue &value)
{
    if (value.isDouble()) {
        // A plain cast of a number out of range is undefined: a huge number reads as the nearest integer.
        const double number = value.toDouble();
        if (std::isnan(number))
            return 0;
        if (number >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (number < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(number);
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isString())
        return 0;
    // Like the platform's integerValue: leading spaces, an optional sign, then digits; the rest is
    // ignored (read by hand: a pattern would be compiled on the first read, at start-up).
    const QString text = value.toString();
    const auto isSpace = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const qsizetype firstDigit = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > firstDigit ? QStringView(text).mid(start, at - start).toLongLong() : 0;
}

bool boolValue(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive)
            || text.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
            return true;
    }
    return integerValue(value) != 0;
}

} // namespace platform
