#pragma once
// One connection of the "My Connections" list, built by StoreManager from one scrubbed backend row.
//
// Connection lists run to thousands of rows, so the record keeps only the texts of its fields,
// rendered once from the row by the rule of every record (a text as it is, a number as its digits,
// a missing key as "(null)"), all in one text; the row itself is not kept. A field that is set
// keeps the text it was given. A record made empty reads "" everywhere.
#include <QJsonObject>
#include <QString>

#include <QJsonValue>
#include <QList>

#include <array>
#include <memory>

class ConnectionsModel
{
public:
    ConnectionsModel() = default;
    explicit ConnectionsModel(const QJsonObject &row);
    // The record of a row as the list answer sends it, made as if from the row scrubbed (empty-text
    // form) but without making the scrubbed copy: a null or null-like text reads "", a missing key
    // "(null)". The list of thousands is read once instead of copied once and read once.
    // usableConnectionId, when given, tells whether "connection_id" may name the row.
    static ConnectionsModel fromUnscrubbedRow(const QJsonObject &row, bool *usableConnectionId = nullptr);
    // The records of a "getConnections" answer's "data" (no list: none): one per usable
    // "connection_id", entries without one dropped (BackendAnswerRows). The list is taken, so that
    // its parts go as the records are made.
    static QList<std::shared_ptr<ConnectionsModel>> listFromAnswerData(QJsonValue &&data);

    QString contact_id() const { return text(ContactId); }
    QString full_name() const { return text(FullName); }
    QString business_image() const { return text(BusinessImage); }
    QString personal_image() const { return text(PersonalImage); }
    QString created_on() const { return text(CreatedOn); }
    QString connection_type() const { return text(ConnectionType); }
    QString connection_id() const { return text(ConnectionId); }
    QString designation() const { return text(Designation); }
    QString professional_name() const { return text(ProfessionalName); }
    QString nick_name() const { return text(NickName); }
    QString is_shared() const { return text(IsShared); }
    QString customer_id() const { return customer_id_; } // never read from the row

    void setContact_id(const QString &value) { setText(ContactId, value); }
    void setFull_name(const QString &value) { setText(FullName, value); }
    void setBusiness_image(const QString &value) { setText(BusinessImage, value); }
    void setPersonal_image(const QString &value) { setText(PersonalImage, value); }
    void setCreated_on(const QString &value) { setText(CreatedOn, value); }
    void setConnection_type(const QString &value) { setText(ConnectionType, value); }
    void setConnection_id(const QString &value) { setText(ConnectionId, value); }
    void setDesignation(const QString &value) { setText(Designation, value); }
    void setProfessional_name(const QString &value) { setText(ProfessionalName, value); }
    void setNick_name(const QString &value) { setText(NickName, value); }
    void setIs_shared(const QString &value) { setText(IsShared, value); }
    void setCustomer_id(const QString &value) { customer_id_ = value; }

    QJsonObject connections_dict; // stays empty: the builder does not fill it

private:
    enum Field {
        ContactId, FullName, BusinessImage, PersonalImage, CreatedOn, ConnectionType,
        ConnectionId, Designation, ProfessionalName, NickName, IsShared, FieldCount
    };
    // Sets every field to textOf(field, the row's value).
    template <typename TextOf> void fill(const QJsonObject &row, TextOf textOf);
    QString text(Field field) const;
    QStringView textView(Field field) const;
    void setText(Field field, const QString &value);

    // Every field's text one after the other, and where each one ends: one allocation a record
    // however many fields it has.
    QString texts_;
    std::array<int, FieldCount> ends_{};
    QString customer_id_ = QStringLiteral("");
};
