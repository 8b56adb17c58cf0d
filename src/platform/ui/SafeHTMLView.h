#pragma once
// A read-only view of HTML from outside (a backend page, say), safe to show as it comes: nothing
// in the page runs, nothing it names is fetched or read (no image, style sheet or other resource,
// whatever its scheme: http, https, file, qrc, data), and its links open nothing. What remains is
// the page's text with its formatting.
#include <QTextBrowser>

namespace platform {

class SafeHTMLView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SafeHTMLView(QWidget *parent = nullptr);

    // Shows the page; there is no base URL, so nothing in it resolves to a place.
    void loadHTMLString(const QString &html);

    // Every resource the page names loads as nothing.
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace platform
