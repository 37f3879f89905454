#pragma once

#include <QLoggingCategory>

// What the shell shows, for people and tests watching the program from outside: which page
// the root view shows, which tab, and the notices it puts up. Off unless enabled with
// QT_LOGGING_RULES="vesk.shell.info=true"; it never carries a token or a learner's text.
namespace vesk::shell {
Q_DECLARE_LOGGING_CATEGORY(lcShell)
}
