#pragma once

// STAND-IN until the settings and interface-text area lands: English texts of the keys the
// shell uses, and a user-defaults reader over a JSON file named by VESK_DEFAULTS_FILE.
#include <QString>

#include <optional>

namespace vesk::shell::standin {

QString localized(const QString &key);
std::optional<QString> storedText(const QString &key);

} // namespace vesk::shell::standin
