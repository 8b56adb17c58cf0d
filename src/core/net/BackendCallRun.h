#pragma once
// A started BackendCall: handles the answer, and when it started a token refresh, waits for the
// outcome for its own tag so that the overlay never stays up after a failed refresh. It deletes
// itself when done.
#include "core/net/BackendCall.h"

#include <QObject>

class BackendCallRun : public QObject
{
    Q_OBJECT
public:
    explicit BackendCallRun(BackendCall call);
    ~BackendCallRun() override;

    void start();

private:
    void send();
    void handleCompletion(QByteArray data, const std::optional<platform::URLError> &error);
    // Parses the body and runs the call's preparation off the main thread, then handles the answer.
    void prepareOffMainThread(QByteArray data);
    void handleParsed(BackendAnswer &answer);
    // True when a refresh was started.
    bool handleAnswer(BackendAnswer &answer);
    void waitForRefresh();
    void hideOverlay();
    QString refusalText(const BackendAnswer &answer) const;

    BackendCall m_call;
    // Started as the repeat after a refresh: a second 410000 ends it instead of refreshing again.
    bool m_isRepeat = false;
    int m_httpStatus = 0;
};
