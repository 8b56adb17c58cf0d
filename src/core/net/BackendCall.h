#pragma once
// One backend request from a screen, with the handling every screen shares: the progress overlay
// on the screen's view, a transport error that only hides the overlay, the answer logged under the
// screen's label (secrets masked), "data" to the success handler, code 410000 turned into a token
// refresh with the request's retry tag, and any other refusal shown as a toast of "message".
//
//   BackendCall::get(view(), QStringLiteral("getConnections"))
//       .label(QStringLiteral("Request List :%@"))
//       .retryTag(RetryTags::AllConnectionList)
//       .onSuccess([this](const BackendAnswer &answer) { fill(answer.data); })
//       .start();
//
// The handlers run only while the view is alive; a screen that has gone gets nothing.
#include "core/net/BackendAnswer.h"
#include "platform/net/URLSession.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class BackendCall
{
public:
    // When the overlay goes away once an answer has arrived (a transport error always hides it).
    enum class OverlayHide {
        BeforeHandling,      // first, whatever the answer
        AfterHandling,       // after the handlers, also when a refresh was started
        KeepWhileRefreshing, // after the handlers, except when a refresh was started: then when it
                             // fails or ends the session (on success the retry takes it over)
        ByScreen,            // the handlers hide it themselves
    };
    // A handler may take "data" out of the answer (BackendAnswer::takeData) to keep it alone.
    using Handler = std::function<void(BackendAnswer &answer)>;

    BackendCall(QWidget *view, platform::URLRequest request);

    static BackendCall get(QWidget *view, const QString &pathWithQuery);
    static BackendCall post(QWidget *view, const QString &path, const QString &formBody);
    static BackendCall upload(QWidget *view, const QString &path, const QJsonObject &parts, const QImage &image,
                              const QString &imageKey = QStringLiteral("image"));

    // The log label with "%@" for the answer. Without one the answer is not logged: answers that
    // carry tokens or a one-time password go without.
    BackendCall &label(const QString &format);
    // Code 410000 refreshes the tokens with this tag; without a tag it is a refusal like any other.
    BackendCall &retryTag(const QString &tag);
    BackendCall &overlay(OverlayHide when);
    // Off for a request that runs under the overlay of the one before it.
    BackendCall &showOverlay(bool show);
    // Work on a successful answer that could stop the window for long (making the rows of a list
    // of thousands): for a long answer it runs off the main thread, with the parse, and leaves
    // what it made in answer.prepared for the success handler, which runs on the main thread as
    // ever. It may touch nothing but the answer. A short answer is parsed and prepared at once:
    // a worker's memory of its own would cost more than the little time it saves.
    BackendCall &prepareOffMainThread(Handler preparer);
    // From this size on, an answer with a preparation is parsed off the main thread.
    static qsizetype offMainThreadBytes();
    static void setOffMainThreadBytesForTesting(qsizetype bytes);
    BackendCall &onSuccess(Handler handler);
    // Every refusal ("status" false), before the refresh or the toast.
    BackendCall &onFailure(Handler handler);
    // No answer at all (a transport error), after the overlay is hidden.
    BackendCall &onTransportError(std::function<void()> handler);

    void start();

    // The delay of the refusal toast.
    static constexpr double kToastDelay = 0.1;

private:
    QPointer<QWidget> m_view;
    platform::URLRequest m_request;
    QString m_label;
    QString m_retryTag;
    OverlayHide m_overlayHide = OverlayHide::AfterHandling;
    bool m_showOverlay = true;
    Handler m_prepare;
    Handler m_success;
    Handler m_failure;
    std::function<void()> m_transportError;

    friend class BackendCallRun;
};
