#include "shell/ui/Composition.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "core/settings/Defaults.h"
#include "platform/KeychainSecretStore.h"

namespace vesk::shell::ui {

std::shared_ptr<platform::SecretReadAhead> readSessionAhead()
{
    // The access token is what the start's first requests need; the refresh token is read
    // only when the back end turns that one down.
    return platform::SecretReadAhead::start(QString::fromLatin1(platform::KeychainSecretStore::kService),
                                            {QString::fromLatin1(TokenVault::kAccessKey)});
}

PlatformParts programParts(std::shared_ptr<platform::SecretReadAhead> sessionReadAhead)
{
    PlatformParts parts;
    // First: the services below load their modules from here.
    parts.modules = platform::ModuleLoader::besideProgram();
    parts.apiBaseUrl = APIClient::defaultBaseUrl();
    parts.defaultsPath = Defaults::sharedFilePath();
    parts.defaultsAccess = std::make_shared<DefaultsAccess>();
    parts.secrets = std::make_unique<platform::KeychainSecretStore>(
        QString::fromLatin1(platform::KeychainSecretStore::kService), std::move(sessionReadAhead));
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
