#pragma once

#include "FakeTextRecognizer.h"
#include "MemorySecretStore.h"
#include "TestModules.h"

#include "shell/ui/Composition.h"

#include <vector>

// Platform parts for an application under test: the given back end and secret store, no
// sound, no desktop notices, no update schedule, the clipboard as the selection, no hot key and
// the modules of this build.
namespace vesk::test {

class MutedFoxOutput : public vesk::ui::FoxVoiceOutput
{
public:
    bool prepare() override { return false; }
    void play(const std::vector<float> &) override {}
};

inline shell::ui::PlatformParts testParts(const QUrl &baseUrl, const QString &defaultsPath,
                                      std::unique_ptr<SecretStore> secrets = std::make_unique<MemorySecretStore>())
{
    shell::ui::PlatformParts parts;
    parts.apiBaseUrl = baseUrl;
    parts.defaultsPath = defaultsPath;
    parts.defaultsAccess = std::make_shared<DefaultsAccess>();
    parts.secrets = std::move(secrets);
    parts.speaker = std::make_unique<platform::SilentSpeaker>();
    parts.notifier = std::make_unique<platform::SilentNotifier>();
    parts.badge = std::make_unique<platform::LauncherBadge>();
    parts.pushChannel = std::make_unique<platform::NoPushChannel>();
    parts.foxVoice = std::make_unique<MutedFoxOutput>();
    parts.feedback = std::make_unique<platform::RecordingFeedback>();
    parts.selection = std::make_unique<platform::ClipboardSelection>();
    parts.hotkey = std::make_unique<platform::NoHotkey>();
    parts.textRecognizer = std::make_unique<FakeTextRecognizer>();
    parts.modules = builtModules();
    parts.startUpdater = false;
    return parts;
}

} // namespace vesk::test
