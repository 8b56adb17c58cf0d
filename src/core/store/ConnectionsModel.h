#pragma once
// One connection of the "My Connections" list, built by StoreManager from one scrubbed backend row.
//
// Connection lists run to thousands of rows while the screen shows a dozen, so the record keeps the
// row it was built from (shared, not copied) and renders a field as text when the field is read,
// by the rule of every record: a text as it is, a number as its digits, a missing key as "(null)".
// A field that is set keeps the text it was given. A record made empty reads "" everywhere.
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

class ConnectionsModel
{
public:
    ConnectionsModel() = default;
    explicit ConnectionsModel(const QJsonObject &row) : fields_(row), builtFromRow_(true) {}

    QString contact_id() const { return text(QLatin1StringView("contact_id")); }
    QString full_name() const { return text(QLatin1StringView("full_name")); }
    QString business_image() const { return text(QLatin1StringView("business_image")); }
    QString personal_image() const { return text(QLatin1StringView("personal_image")); }
    QString created_on() const { return text(QLatin1StringView("created_on")); }
    QString connection_type() const { return text(QLatin1StringView("connection_type")); }
    QString connection_id() const { return text(QLatin1StringView("connection_id")); }
    QString designation() const { return text(QLatin1StringView("designation")); }
    QString professional_name() const { return text(QLatin1StringView("professional_name")); }
    QString nick_name() const { return text(QLatin1StringView("nick_name")); }
    QString is_shared() const { return text(QLatin1StringView("is_shared")); }
    QString customer_id() const { return customer_id_; } // never read from the row

    void setContact_id(const QString &value) { setText(QLatin1StringView("contact_id"), value); }
    void setFull_name(const QString &value) { setText(QLatin1StringView("full_name"), value); }
    void setBusiness_image(const QString &value) { setText(QLatin1StringView("business_image"), value); }
    void setPersonal_image(const QString &value) { setText(QLatin1StringView("personal_image"), value); }
    void setCreated_on(const QString &value) { setText(QLatin1StringView("created_on"), value); }
    void setConnection_type(const QString &value) { setText(QLatin1StringView("connection_type"), value); }
    void setConnection_id(const QString &value) { setText(QLatin1StringView("connection_id"), value); }
    void setDesignation(const QString &value) { setText(QLatin1StringView("designation"), value); }
    void setProfessional_name(const QString &value) { setText(QLatin1StringView("professional_name"), value); }
    void setNick_name(const QString &value) { setText(QLatin1StringView("nick_name"), value); }
    void setIs_shared(const QString &value) { setText(QLatin1StringView("is_shared"), value); }
    void setCustomer_id(const QString &value) { customer_id_ = value; }

    QJsonObject connections_dict; // stays empty: the builder does not fill it

private:
    QString text(QLatin1StringView key) const;
    void setText(QLatin1StringView key, const QString &value) { fields_.insert(key, value); }

    QJsonObject fields_;
    bool builtFromRow_ = false;
    QString customer_id_ = QStringLiteral("");
};
