// The "%@" conversion rule, null scrubbing, and the records the session store builds from them.
#include "core/net/QmRemoveNull.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/Foundation.h"
#include "support/AppHarness.h"
#include "support/NestedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

namespace {
// Wraps the fragment in a one-element list, because a JSON document holds only an object or a list
// at its top. This lets bare scalars such as 91, "Ada" or true be parsed. A fragment that fails to
// parse leaves an empty list, and at(0) then gives Undefined.
QJsonValue parseValue(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
} // namespace

// Each test function after the first reads StoreManager's shared lists as starting empty. That
// holds only because cleanup resets the store after every test function.
class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initTestEnvironment(); }
    // Without this reset, the country row added in buildersUseTheConversionRule would still be in
    // country_list when countryListKeepsDuplicates runs, and its count would be 5 instead of 4.
    void cleanup() { StoreManager::resetForTesting(); }

    // A missing value and a null render differently, as "(null)" and "<null>". Booleans render as
    // 1 and 0. Lists render one item per line with a four-space indent, and only a text containing
    // a space gets quotes. Object keys render bare as "k = v;".
    void describeRendersLikeThePlatform_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "(null)";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "<null>";
        QTest::newRow("text") << parseValue("\"Ada\"") << "Ada";
        QTest::newRow("integer") << parseValue("91") << "91";
        QTest::newRow("negative") << parseValue("-7") << "-7";
        QTest::newRow("fraction") << parseValue("2.5") << "2.5";
        QTest::newRow("large id") << parseValue("1234567890123") << "1234567890123";
        QTest::newRow("round id") << parseValue("200000") << "200000";
        QTest::newRow("million") << parseValue("-1000000") << "-1000000";
        // All 19 digits must come out. Any rendering that rounds the number or switches to
        // exponent form fails this row.
        QTest::newRow("19-digit id") << parseValue("1234567890123456789") << "1234567890123456789";
        // Written as 1e6, the value still renders as the whole number 1000000 rather than in
        // exponent form.
        QTest::newRow("whole in exponent form") << parseValue("1e6") << "1000000";
        QTest::newRow("true") << parseValue("true") << "1";
        QTest::newRow("false") << parseValue("false") << "0";
        QTest::newRow("empty list") << parseValue("[]") << "(\n)";
        QTest::newRow("list") << parseValue("[1,\"a b\"]") << "(\n    1,\n    \"a b\"\n)";
        QTest::newRow("object") << parseValue("{\"k\":\"v\"}") << "{\n    k = v;\n}";
    }
    void describeRendersLikeThePlatform()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(platform::describe(value), text);
    }

    // A text made of 1,000 nested lists (a hostile "message") is cut, not written out at a size
    // that grows with the square of its depth.
    void describeCutsDeepNesting()
    {
        // The nesting is cut at platform::kDescribedDepth levels and marked with "(...)". The size
        // check's failure message prints the actual length, so a regression shows how far past 64
        // KiB the text grew.
        const QString text = platform::describe(QJsonDocument::fromJson(nestedjson::lists(1000)).array());
        QCOMPARE(text.count(QString(120, 'x')), platform::kDescribedDepth);
        QVERIFY(text.contains("(...)"));
        QVERIFY2(text.size() < 64 * 1024, qPrintable(QString::number(text.size())));
    }

    // Texts are read like a C integer parse: leading blanks are skipped, one optional sign is
    // allowed, and reading stops at the first non-digit. Anything else gives 0, including a text
    // whose digits overflow. A number past the range is clamped instead, so text and number
    // overflow behave differently.
    void integerValueReadsNumbersAndNumericTexts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("number") << parseValue("410000") << qint64(410000);
        QTest::newRow("text") << parseValue("\"1\"") << qint64(1);
        QTest::newRow("text with tail") << parseValue("\"12abc\"") << qint64(12);
        QTest::newRow("letters") << parseValue("\"abc\"") << qint64(0);
        // The JSON text is blanks, a tab, then "-42x". The blanks are skipped, the sign and digits
        // are read, and reading stops at x, giving -42.
        QTest::newRow("spaces and a sign") << parseValue("\" \\t -42x\"") << qint64(-42);
        QTest::newRow("plus sign") << parseValue("\"+7\"") << qint64(7);
        // A sign must be followed directly by a digit, so "- 3" reads as 0, not -3 or 3.
        QTest::newRow("a sign alone") << parseValue("\"- 3\"") << qint64(0);
        QTest::newRow("digits past the range") << parseValue("\"99999999999999999999\"") << qint64(0);
        // Only ASCII digits count. A digit from another script reads as 0.
        QTest::newRow("other script's digits") << parseValue("\"\u0663\"") << qint64(0);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
        QTest::newRow("true") << parseValue("true") << qint64(1);
        // 4.1e58 is far above the largest qint64, so the result is clamped to that maximum rather
        // than wrapping.
        QTest::newRow("number past the range") << parseValue("4.1e58") << std::numeric_limits<qint64>::max();
        QTest::newRow("number below the range") << parseValue("-1e300") << std::numeric_limits<qint64>::min();
    }
    void integerValueReadsNumbersAndNumericTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, integer);
        QCOMPARE(platform::integerValue(value), integer);
    }

    // The flag chooses the replacement: true gives "", false gives "NA". Only the dictionary's own
    // values are looked at. Nested lists and objects, numbers, booleans and ordinary texts pass
    // through.
    void scrubbingReplacesTopLevelNullLikeValues_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty form") << QByteArray(R"j({"a":null,"b":"(null)","c":"x","d":5})j") << true
                                    << QByteArray(R"j({"a":"","b":"","c":"x","d":5})j");
        QTest::newRow("NA form") << QByteArray(R"j({"a":null,"b":"(null)","c":"x","d":5})j") << false
                                 << QByteArray(R"j({"a":"NA","b":"NA","c":"x","d":5})j");
        QTest::newRow("every null-like text")
            << QByteArray(R"j({"a":"<nil>","b":"<null>","c":"NULL","d":"nil","e":"(null)"})j") << true
            << QByteArray(R"j({"a":"","b":"","c":"","d":"","e":""})j");
        // The match is exact. A different case ("Null", "null", "NIL") or a leading space (" nil")
        // keeps the value as it is.
        QTest::newRow("look-alikes stay") << QByteArray(R"j({"a":"Null","b":"null","c":" nil","d":"NIL"})j") << true
                                          << QByteArray(R"j({"a":"Null","b":"null","c":" nil","d":"NIL"})j");
        QTest::newRow("nested untouched") << QByteArray(R"j({"list":[null],"obj":{"k":null},"t":true})j") << true
                                          << QByteArray(R"j({"list":[null],"obj":{"k":null},"t":true})j");
        QTest::newRow("empty dictionary") << QByteArray("{}") << true << QByteArray("{}");
    }
    void scrubbingReplacesTopLevelNullLikeValues()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, empty);
        QFETCH(QByteArray, expected);
        const QJsonObject original = QJsonDocument::fromJson(input).object();
        const QJsonObject scrubbed = QmRemoveNull::sharedInstance().filterNullsDictionary(original, empty);
        QCOMPARE(scrubbed, QJsonDocument::fromJson(expected).object());
        // The input is re-parsed and compared to confirm that scrubbing returned a new dictionary
        // and left its argument unchanged.
        QCOMPARE(original, QJsonDocument::fromJson(input).object()); // the input is left alone
    }

    void scrubbingAnAbsentDictionaryGivesNone()
    {
        // An absent dictionary comes back absent, whichever replacement flag is passed.
        QVERIFY(!QmRemoveNull::sharedInstance().filterNullsDictionary(std::optional<QJsonObject>(), true));
    }

    // In a list, numbers and ordinary texts stay. Null, null-like texts, nested lists and nested
    // objects each become "NA", and the empty-or-NA flag plays no part.
    void scrubbingAListReplacesEverythingButNumbers()
    {
        const QJsonArray list = QJsonDocument::fromJson(R"j([1, null, "nil", "x", [2], {"k": 1}])j").array();
        const QJsonArray expected = QJsonDocument::fromJson(R"j([1, "NA", "NA", "x", "NA", "NA"])j").array();
        QCOMPARE(QmRemoveNull::sharedInstance().filterNullsArray(list), expected);
    }

    // Each builder appends one record to its store list and also points the store's current-model
    // field at it. The next two checks test that pair of effects for connections.
    void buildersUseTheConversionRule()
    {
        StoreManager *store = StoreManager::shared();
        const QJsonObject connection{{"contact_id", 7},        {"full_name", "Grace"}, {"created_on", "2024-01-31 23:30:00"},
                                     {"connection_type", "3"}, {"is_shared", true}};
        store->ConnectionsUpdate(connection);
        QCOMPARE(store->Connections_list.size(), 1);
        QCOMPARE(store->connections_model, store->Connections_list.first());
        ConnectionsModel &row = *store->connections_model;
        QCOMPARE(row.contact_id(), QString("7"));
        QCOMPARE(row.created_on(), QString("2024-01-31 23:30:00"));
        // A key absent from the dictionary reads as "(null)" in this field, yet customer_id, also
        // absent, reads "". The two fields follow different rules.
        QCOMPARE(row.nick_name(), QString("(null)")); // missing key, not ""
        // The boolean true is converted by the same rule as describe, so it reads "1".
        QCOMPARE(row.is_shared(), QString("1"));
        QCOMPARE(row.customer_id(), QString(""));
        row.setNick_name("Gracie");
        QCOMPARE(row.nick_name(), QString("Gracie"));
        QCOMPARE(row.full_name(), QString("Grace"));
        QCOMPARE(ConnectionsModel().full_name(), QString("")); // an empty record reads "" everywhere

        // The request record keeps the whole dictionary, including keys it does not know, such as
        // "extra".
        const QJsonObject request{{"req_id", "9"}, {"full_name", "Alan"}, {"extra", "kept"}};
        store->RequestListUpdate(request);
        QCOMPARE(store->requests_model->request_dict, request);
        QCOMPARE(store->Requests_list.last(), store->requests_model);

        // Country rows arrive unscrubbed.
        store->CountriesList(QJsonObject{{"id", 99}, {"phonecode", 91}, {"iso", "IN"}, {"iso3", QJsonValue::Null}});
        QCOMPARE(store->country_list.last()->phonecode, QString("91"));
        QCOMPARE(store->country_list.last()->iso3, QString("<null>"));
    }

    // A connection keeps its fields side by side: setting one to a longer, shorter or empty
    // text leaves every other field as it was.
    void settingAConnectionFieldLeavesTheOthers()
    {
        // The connection_type 2 arrives as a number and reads "2". Fields absent from the
        // dictionary read "(null)", while on a default-constructed record they read "".
        ConnectionsModel row(QJsonObject{{"contact_id", "7"},     {"full_name", "Grace Hopper"}, {"connection_type", 2},
                                         {"connection_id", "31"}, {"nick_name", "Amazing"},    {"is_shared", "0"}});
        const auto fields = [](const ConnectionsModel &r) {
            return QStringList{r.contact_id(),    r.full_name(),   r.business_image(), r.personal_image(),
                               r.created_on(),    r.connection_type(), r.connection_id(), r.designation(),
                               r.professional_name(), r.nick_name(), r.is_shared()};
        };
        QStringList expected{"7", "Grace Hopper", "(null)", "(null)", "(null)", "2", "31", "(null)", "(null)", "Amazing", "0"};
        QCOMPARE(fields(row), expected);
        // The new values are longer ("70000"), empty, or non-ASCII. Only positions 0, 1, 6, 9 and
        // 10 of the expected list change.
        row.setContact_id("70000");
        // Setting a field to the empty text makes it read "", not "(null)".
        row.setFull_name("");
        row.setConnection_id(QString::fromUtf8("ü"));
        row.setIs_shared("1");
        row.setNick_name("Grace, the admiral");
        expected[0] = "70000";
        expected[1] = "";
        expected[6] = QString::fromUtf8("ü");
        expected[10] = "1";
        expected[9] = "Grace, the admiral";
        QCOMPARE(fields(row), expected);

        // On a default-constructed record, setting one field leaves every other field reading "".
        ConnectionsModel empty;
        empty.setDesignation("Rear admiral");
        QCOMPARE(empty.designation(), QString("Rear admiral"));
        QCOMPARE(empty.full_name(), QString(""));
        QCOMPARE(empty.professional_name(), QString(""));
    }

    // A list answer's records are those of the rows scrubbed, though no scrubbed copy is made:
    // nulls and null-like texts read "", a missing key "(null)", numbers their digits.
    void connectionRecordsOfAListAnswerReadTheRowsScrubbed()
    {
        // The row mixes a null, null-like texts, the look-alike "Null", a boolean and a list. This
        // covers each branch of the scrubbing rule in a single record.
        const QJsonObject row{{"connection_id", 31},      {"full_name", "Grace"}, {"nick_name", QJsonValue::Null},
                              {"designation", "(null)"}, {"professional_name", "NULL"}, {"business_image", "<nil>"},
                              {"personal_image", "Null"}, {"is_shared", true},    {"created_on", QJsonArray{1}}};
        const auto records = ConnectionsModel::listFromAnswerData(QJsonArray{row});
        QCOMPARE(records.size(), 1);
        // The expected record is built the long way, from a scrubbed copy with the "" replacement.
        // The list builder must match it field by field.
        const ConnectionsModel scrubbed(QmRemoveNull::sharedInstance().filterNullsDictionary(row, true));
        const auto fields = [](const ConnectionsModel &r) {
            return QStringList{r.contact_id(),    r.full_name(),   r.business_image(), r.personal_image(),
                               r.created_on(),    r.connection_type(), r.connection_id(), r.designation(),
                               r.professional_name(), r.nick_name(), r.is_shared()};
        };
        QCOMPARE(fields(*records.first()), fields(scrubbed));
        QCOMPARE(records.first()->contact_id(), QString("(null)"));
        QCOMPARE(records.first()->nick_name(), QString(""));
        // "Null" is not a null-like text, so it survives scrubbing unchanged.
        QCOMPARE(records.first()->personal_image(), QString("Null"));

        // Rows of one answer whose members differ (missing, extra, other-script and near-miss keys)
        // each still read as their own row scrubbed.
        QJsonObject again = row;
        // This copy of the full row gets a new id, 35. Keeping id 31 would make it a repeat of the
        // first row, and under the one-row-per-id rule it would fold into that row.
        again.insert("connection_id", 35);
        const QList<QJsonObject> shapes{
            row,
            {{"connection_id", "32"}, {"full_name", "Alan"}},
            {{"a_first", 1}, {"connection_id", "33"}, {"désignation", "x"}, {"full_name_", "y"}, {"full_name", "Ada"}},
            {{"connection_id", "34"}, {"nick_name", "Bo"}, {"zz", "last"}},
            again,
        };
        QJsonArray list;
        for (const QJsonObject &shape : shapes)
            list.append(shape);
        // The list is passed as a QJsonValue, the same form in which a parsed answer hands it
        // over.
        const auto mixed = ConnectionsModel::listFromAnswerData(QJsonValue(list));
        QCOMPARE(mixed.size(), shapes.size());
        for (qsizetype at = 0; at < mixed.size(); ++at) {
            // Each record is compared with its own row scrubbed. A builder that reused the first
            // row's key layout for later rows would fail on the rows with missing or extra keys.
            const ConnectionsModel expected(
                QmRemoveNull::sharedInstance().filterNullsDictionary(list.at(at).toObject(), true));
            QCOMPARE(fields(*mixed.at(at)), fields(expected));
        }
    }

    // Only entries with an id a row can act with become rows, one per id: where its first copy
    // stands, with the contents of its last. The same rule for every list answer.
    void listAnswersKeepRowsWithAUsableIdOncePerId_data()
    {
        // Usable ids are non-empty texts that are not null-like (even "x") and whole numbers,
        // including negative ones. Ids are compared after conversion to text, so "5" and 5 are the
        // same id. That row keeps the first position and the name "last".
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("usable ids") << R"j([{"id":"12","n":"a"},{"id":7,"n":"b"},{"id":-3,"n":"c"},{"id":"x","n":"d"}])j"
                                    << QStringList{"12", "7", "-3", "x"} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no id, null, empty and null-like ids")
            << R"j([{"n":"a"},{"id":null,"n":"b"},{"id":"","n":"c"},{"id":"(null)","n":"d"},{"id":"<null>","n":"e"},{"id":1,"n":"f"}])j"
            << QStringList{"1"} << QStringList{"f"};
        // Objects, lists, the fraction 2.5 and true are not usable ids, so all four rows are
        // dropped.
        QTest::newRow("object, list, fraction, true") << R"j([{"id":{"a":1},"n":"a"},{"id":[1],"n":"b"},{"id":2.5,"n":"c"},{"id":true,"n":"d"}])j"
                                                      << QStringList{} << QStringList{};
        QTest::newRow("entries that are no object") << R"j([5,"row",null,[{"id":1}],{"id":2,"n":"a"}])j"
                                                    << QStringList{"2"} << QStringList{"a"};
        QTest::newRow("a repeated id, as text and number") << R"j([{"id":"5","n":"first"},{"id":6,"n":"b"},{"id":5,"n":"last"}])j"
                                                           << QStringList{"5", "6"} << QStringList{"last", "b"};
        // 4.0 is a whole number and becomes "4". The later "4" therefore repeats it, and its name
        // "b" replaces "a".
        QTest::newRow("a whole number written with a fraction") << R"j([{"id":4.0,"n":"a"},{"id":"4","n":"b"}])j"
                                                                << QStringList{"4"} << QStringList{"b"};
        // Data that is an object rather than a list yields no records at all.
        QTest::newRow("no list") << R"j({"id":1})j" << QStringList{} << QStringList{};
    }
    void listAnswersKeepRowsWithAUsableIdOncePerId()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        QStringList requestIds, requestNames;
        // One data text serves both models. For example, {"id":"12","n":"a"} becomes
        // {"req_id":"12","full_name":"a"}. Wrapping it in {"data":…} lets the top-level object of
        // the "no list" row parse too.
        const QString requestData = QString(data).replace("\"id\"", "\"req_id\"").replace("\"n\"", "\"full_name\"");
        const QJsonValue requests = QJsonDocument::fromJson(("{\"data\":" + requestData + "}").toUtf8()).object().value("data");
        for (const auto &record : RequestlistModel::listFromAnswerData(QJsonValue(requests))) {
            // RequestlistModel exposes req_id and full_name as plain fields, while
            // ConnectionsModel reads through getters.
            requestIds << record->req_id;
            requestNames << record->full_name;
        }
        QCOMPARE(requestIds, ids);
        QCOMPARE(requestNames, names);

        QStringList connectionIds, connectionNames;
        const QString connectionData = QString(data).replace("\"id\"", "\"connection_id\"").replace("\"n\"", "\"full_name\"");
        const QJsonValue connections = QJsonDocument::fromJson(("{\"data\":" + connectionData + "}").toUtf8()).object().value("data");
        for (const auto &record : ConnectionsModel::listFromAnswerData(QJsonValue(connections))) {
            connectionIds << record->connection_id();
            connectionNames << record->full_name();
        }
        QCOMPARE(connectionIds, ids);
        QCOMPARE(connectionNames, names);
    }

    // Two fetches of the same two rows give four entries: no check is made for repeats. Index 2 is
    // India, the first row of the second fetch.
    void countryListKeepsDuplicates()
    {
        StoreManager *store = StoreManager::shared();
        const QJsonArray rows = QJsonDocument::fromJson(R"j([{"id":1,"name":"India"},{"id":2,"name":"Peru"}])j").array();
        for (int fetch = 0; fetch < 2; ++fetch)
            for (const QJsonValue &row : rows)
                store->CountriesList(row.toObject());
        QCOMPARE(store->country_list.size(), 4);
        QCOMPARE(store->country_list.at(2)->name, QString("India"));
    }

    void profileListsKeepTheValueItself()
    {
        StoreManager *store = StoreManager::shared();
        const QJsonArray hobbies{"chess", "rowing"};
        // The hobbies list is kept as the JSON value itself. The whole dictionary is also kept in
        // global_Personal_profile.
        store->PersonalProfileUpdate(QJsonObject{{"hobbies", hobbies}, {"full_name", "Ada"}});
        QCOMPARE(store->personal_profile_model->hobbies, QJsonValue(hobbies));
        // A list key that is missing stays Undefined and is not turned into an empty list.
        QVERIFY(store->personal_profile_model->gender_interests.isUndefined()); // absent, not an empty list
        QCOMPARE(store->global_Personal_profile->value("full_name").toString(), QString("Ada"));

        store->BusinessProfileUpdate(QJsonObject{{"experience", QJsonArray{}}, {"company_name", "Acme"}});
        QCOMPARE(store->business_profile_model->company_name, QString("Acme"));
        // An empty list that was sent stays an empty list, unlike the missing key above.
        QCOMPARE(store->business_profile_model->experience, QJsonValue(QJsonArray{}));
    }

    void passwordFlagFromTheSignInAnswer_data()
    {
        // 1 as text or number sets the flag. 0 in either form, or no key at all, leaves it false.
        QTest::addColumn<QJsonValue>("flag");
        QTest::addColumn<bool>("set");
        QTest::newRow("text 1") << QJsonValue("1") << true;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("text 0") << QJsonValue("0") << false;
        QTest::newRow("number 0") << QJsonValue(0) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void passwordFlagFromTheSignInAnswer()
    {
        QFETCH(QJsonValue, flag);
        QFETCH(bool, set);
        QJsonObject data{{"customer_id", "5"}, {"auth_key", "a"}, {"refresh_token", "r"}};
        // The missing row leaves the key out of the sign-in dictionary entirely.
        if (!flag.isUndefined())
            data.insert("is_password_set", flag);
        StoreManager *store = StoreManager::shared();
        store->userProfile(data);
        // The flag is read into two places, the store's own boolean and the profile model, and
        // both must agree.
        QCOMPARE(store->setPassword_Yes_No, set);
        QCOMPARE(store->profile_model->is_password_set, set);
        // The login data kept by the store is the dictionary exactly as it was passed in.
        QCOMPARE(*store->global_login_data, data);
    }

    // The JSON is written without spaces or line breaks. An empty dictionary gives "{}".
    void jsonTextIsCompact()
    {
        StoreManager *store = StoreManager::shared();
        QCOMPARE(store->gettingJSONString_withDictionary(QJsonObject{{"a", 1}, {"b", QJsonArray{"x"}}}),
                 QString(R"j({"a":1,"b":["x"]})j"));
        QCOMPARE(store->gettingJSONString_withArray(QJsonArray{1, "two"}), QString(R"j([1,"two"])j"));
        QCOMPARE(store->gettingJSONString_withDictionary(QJsonObject{}), QString("{}"));
    }
};

QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
