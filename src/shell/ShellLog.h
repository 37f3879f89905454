#pragma once

#include <QLoggingCategory>

// What the shell shows, for people, tests and benchmarks watching the program from outside:
// which page the root view shows, which tab, the notices it puts up, when the Words list first
// shows rows and when each load of the list is out and ended. Off unless enabled with
// QT_LOGGING_RULES="vesk.shell.info=true"; it never carries a token or a learner's text.
namespace vesk::shell {
Q_DECLARE_LOGGING_CATEGORY(lcShell)
}
