#include "shell/ui/Composition.h"

#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "platform/KeychainSecretStore.h"

namespace vesk::shell::ui {

PlatformParts programParts()
{
    PlatformParts parts;
    // First: the services below load their modules from here.
    parts.modules = platform::ModuleLoader::besideProgram();
    parts.apiBaseUrl = APIClient::defaultBaseUrl();
    parts.defaultsPath = Defaults::sharedFilePath();
    parts.secrets = std::make_unique<platform::KeychainSecretStore>();
    parts.speaker = std::make_unique<platform::QtSpeaker>();
    parts.notifier = platform::Notifier::create();
    parts.badge = std::make_unique<platform::LauncherBadge>();
    // It reads the distributor the settings name once VESKApp hands it the user defaults.
    parts.pushChannel = platform::PushChannel::create();
    parts.foxVoice = std::make_unique<vesk::ui::QtFoxVoiceOutput>(parts.modules);
    parts.feedback = std::make_unique<platform::SilentFeedback>();
    parts.selection = platform::SelectionSource::create();
    parts.hotkey = platform::HotkeyBackend::create();
    parts.textRecognizer = std::make_unique<platform::TesseractRecognizer>(parts.modules);
    return parts;
}

} // namespace vesk::shell::ui
