#pragma once
// Lets a screen see every edit of a text field before it lands, and decide whether the field
// applies it: a typed character, a paste, an input method's text, a deletion or a cut. The
// handler gets the range the edit replaces (start, length) and the replacement ("" for a
// deletion); returning false drops the edit, so the handler can apply one of its own instead.
// An edit the field makes by any other road (a middle-click paste, an input method's deletion)
// is undone and put to the handler in the same way. The field loses its context menu and drops.
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;

namespace platform {

using ShouldChangeCharacters = std::function<bool(QLineEdit *field, int start, int length, const QString &replacement)>;

void setShouldChangeCharacters(QLineEdit *field, ShouldChangeCharacters handler);

// Where a middle click's paste comes from: the system's selection (X11), none where the platform
// has no selection. Tests on such a platform (offscreen) give their own; an empty function puts
// the system's back.
using SelectionSource = std::function<std::optional<QString>()>;
void setSelectionSourceForTesting(SelectionSource source);

} // namespace platform
