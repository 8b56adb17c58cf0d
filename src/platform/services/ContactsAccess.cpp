/*
 * Keeps the contacts permission as a name string under one user-defaults key and maps it to Status
 * through a small name table; a missing or unrecognised string reads as NotDetermined.
 * requestAccess answers at once from a stored answer, or else queues the completion and shows one
 * alert over the window, whose buttons or destruction then settle every queued completion together
 * through finishWaiting. Each main-thread read or write of the status also updates m_lastSeen, the
 * value allowsSaving uses on other threads. Completions are handed to the global thread pool
 * rather than run inline.
 */
#include "platform/services/ContactsAccess.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace platform {

namespace {

const QString kKey = QStringLiteral("platform.contactsAccess");

// NotDetermined has no entry: it is stored as the key's absence, so setStatus removes the key for
// it and status() falls back to it for any string that matches no name.
const QList<QPair<ContactsAccess::Status, QString>> &statusNames()
{
    static const QList<QPair<ContactsAccess::Status, QString>> names = {
        {ContactsAccess::Status::Restricted, QStringLiteral("restricted")},
        {ContactsAccess::Status::Denied, QStringLiteral("denied")},
        {ContactsAccess::Status::Authorized, QStringLiteral("authorized")},
    };
    return names;
}

bool onMainThread()
{
    // False before a QCoreApplication exists, so allowsSaving then relies on the mirror.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Only Restricted gets its own text; any other status passed here gets the denied text.
QString refusal(ContactsAccess::Status status)
{
    return status == ContactsAccess::Status::Restricted ? QStringLiteral("Access to contacts is restricted")
                                                        : QStringLiteral("Access to contacts was denied");
}

// A null completion is dropped; the arguments are captured by copy, so the pooled task does not
// depend on the caller's values after this returns.
void runOffMainThread(const ContactsAccess::Completion &completion, bool granted, const QString &error)
{
    if (completion)
        QThreadPool::globalInstance()->start([completion, granted, error] { completion(granted, error); });
}

} // namespace

ContactsAccess &ContactsAccess::shared()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static ContactsAccess *const access = new ContactsAccess;
    return *access;
}

QString ContactsAccess::promptTitle()
{
    return QStringLiteral("\u201C%1\u201D Would Like to Access Your Contacts").arg(QCoreApplication::applicationName());
}

ContactsAccess::Status ContactsAccess::status() const
{
    Status status = Status::NotDetermined;
    const QString stored = UserDefaults::standard().stringForKey(kKey);
    // An unrecognised stored string leaves NotDetermined, so the next requestAccess prompts again.
    for (const auto &[value, name] : statusNames())
        if (name == stored)
            status = value;
    // Every main-thread read refreshes the mirror that allowsSaving checks on worker threads.
    m_lastSeen = static_cast<int>(status);
    return status;
}

void ContactsAccess::setStatus(Status status)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (status == Status::NotDetermined) {
        defaults.removeObjectForKey(kKey);
    } else {
        for (const auto &[value, name] : statusNames())
            if (value == status)
                defaults.setString(name, kKey);
    }
    // The defaults are written through before the mirror changes.
    defaults.synchronize();
    m_lastSeen = static_cast<int>(status);
}

bool ContactsAccess::allowsSaving() const
{
    if (onMainThread())
        return status() == Status::Authorized;
    // The mirror starts at -1, so off the main thread saving is refused until a main-thread read
    // or write has seen Authorized.
    return m_lastSeen.load() == static_cast<int>(Status::Authorized);
}

void ContactsAccess::requestAccess(Completion completion)
{
    const Status current = status();
    // A settled answer is not asked again but still reported on a worker thread, e.g. Denied gives
    // (false, "Access to contacts was denied").
    if (current != Status::NotDetermined) {
        runOffMainThread(completion, current == Status::Authorized,
                         current == Status::Authorized ? QString() : refusal(current));
        return;
    }
    // Queued before the prompt check, so a request made while the alert is up joins the same
    // answer without a second alert.
    m_waiting.push_back(std::move(completion));
    if (!m_prompt)
        showPrompt();
}

void ContactsAccess::showPrompt()
{
    Window *window = Application::shared().window();
    if (!window) {
        // Nobody to ask: refuse this time and ask again on the next request.
        finishWaiting(false, QStringLiteral("No window to ask for access to contacts"));
        return;
    }
    auto *alert = new AlertController(promptTitle(), QString(), AlertController::Style::Alert);
    auto answer = [this](bool granted) {
        // Cleared first, so the destroyed handler below ignores this alert and the waiting
        // requests are not refused a second time.
        m_prompt = nullptr;
        setStatus(granted ? Status::Authorized : Status::Denied);
        finishWaiting(granted, granted ? QString() : refusal(Status::Denied));
    };
    alert->addAction(QStringLiteral("Don't Allow"), AlertController::ActionStyle::Cancel, [answer] { answer(false); });
    alert->addAction(QStringLiteral("OK"), AlertController::ActionStyle::Default, [answer] { answer(true); });
    // Gone without an answer (the window closed): the waiting requests are refused, nothing is kept.
    QObject::connect(alert, &QObject::destroyed, [this, alert] {
        // Only the alert still current may refuse; after an answer m_prompt is already null.
        if (m_prompt != alert)
            return;
        m_prompt = nullptr;
        finishWaiting(false, QStringLiteral("Access to contacts was not answered"));
    });
    m_prompt = alert;
    window->presentOver(alert, true);
}

void ContactsAccess::finishWaiting(bool granted, const QString &error)
{
    // Moved out and then cleared, so the member is surely empty and a request made from here on
    // starts a fresh queue.
    const std::vector<Completion> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const Completion &completion : waiting)
        runOffMainThread(completion, granted, error);
}

} // namespace platform
