#pragma once
// Access to the address book, as the phone grants it: asked once through a prompt over the window,
// the answer kept in the user defaults and changed afterwards only in the settings dialog.
// Everything here runs on the main thread except allowsSaving(); completions run on a worker thread.
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace platform {

class AlertController;

class ContactsAccess
{
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    using Completion = std::function<void(bool granted, const QString &error)>;

    static ContactsAccess &shared();

    Status status() const;
    // The settings dialog's switch, and tests that start from a given answer.
    void setStatus(Status status);

    // Not determined: shows the prompt (once; requests made meanwhile wait for the same answer) and
    // keeps the answer. The completion then runs on a worker thread with the answer.
    void requestAccess(Completion completion);

    // Any thread: whether the last status seen on the main thread allows writing contacts.
    bool allowsSaving() const;

    // The prompt on screen, if any; a test taps its "OK" or "Don't Allow".
    AlertController *prompt() const { return m_prompt; }
    static QString promptTitle();

private:
    ContactsAccess() = default;
    void showPrompt();
    void finishWaiting(bool granted, const QString &error);

    std::vector<Completion> m_waiting;
    AlertController *m_prompt = nullptr;
    // Mirror of the stored status for worker threads, which may not read the user defaults.
    mutable std::atomic<int> m_lastSeen{-1};
};

} // namespace platform
