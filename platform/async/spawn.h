#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// Starts fire-and-forget work: keeps the coroutine alive until it finishes and logs what it
// throws (category "brisvale.async", with `what` naming the work). Nothing escapes.
// The task must come from a coroutine call (not a default-made Task).
void spawn(QCoro::Task<void> task, QString what = {});

} // namespace platform
