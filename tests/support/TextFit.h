#pragma once
// The text-fit walk: every visible label and button under a view, checked for text wider (or, when
// it wraps, taller) than its frame and for characters its font has no glyph for.
#include <QStringList>

class QWidget;

namespace harness {

// One line per fault ("lbl_title \"Some text\": 412 px wide in 335 px"); empty when all fits.
QStringList textThatDoesNotFit(QWidget *root);

} // namespace harness
