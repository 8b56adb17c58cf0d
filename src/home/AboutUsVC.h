#pragma once
// About us: the backend's "about" page, an HTML text shown by the safe HTML view (no script, no
// resource, no link), with its bare text kept beside it.
#include "home/InformationScreen.h"

class QPlainTextEdit;

namespace platform {
class SafeHTMLView;
}

class AboutUsVC : public InformationScreen
{
    Q_OBJECT
public:
    AboutUsVC();

    QPlainTextEdit *txt_aboutUs = nullptr;
    platform::SafeHTMLView *webs = nullptr;

    void AboutUs_HTTPConnaction();
    // The answer's "data": its page shown, or refused whole when it is too large.
    void showPage(const QJsonValue &data);
    // The text with its markup stripped, trimmed of white space and line breaks at both ends.
    static QString convertHTML(const QString &html);

protected:
    void loadView() override;
    void fetch() override { AboutUs_HTTPConnaction(); }
    void layoutContent(const QRect &area) override;
};
