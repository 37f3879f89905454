#pragma once

#include "core/net/SecretStore.h"
#include "core/settings/Defaults.h"
#include "platform/Feedback.h"
#include "platform/GlobalHotkey.h"
#include "platform/ModuleLoader.h"
#include "platform/Notifier.h"
#include "platform/SelectionReader.h"
#include "platform/PushChannel.h"
#include "platform/SecretReadAhead.h"
#include "platform/Speech.h"
#include "platform/TextRecognizer.h"
#include "ui/fox/FoxVoice.h"

#include <QString>
#include <QUrl>

#include <memory>

// The platform parts the application object builds its services from: everything that talks
// to the desktop or the disk. The program takes programParts(); tests hand in their own.
namespace vesk::shell::ui {

struct PlatformParts
{
    QUrl apiBaseUrl;
    QString defaultsPath;                           // the user defaults file
    std::shared_ptr<const DefaultsAccess> defaultsAccess; // what the user may read and write there
    std::unique_ptr<SecretStore> secrets;           // under the token vault
    std::unique_ptr<platform::Speaker> speaker;
    std::unique_ptr<platform::Notifier> notifier;   // the one notifier of the process
    std::unique_ptr<platform::LauncherBadge> badge;
    std::unique_ptr<platform::PushChannel> pushChannel; // quiz messages from the push distributor
    std::unique_ptr<vesk::ui::FoxVoiceOutput> foxVoice;
    std::unique_ptr<platform::Feedback> feedback;   // the answer cue of practice screens
    std::unique_ptr<platform::SelectionSource> selection; // what the add-selected-word action reads
    std::unique_ptr<platform::HotkeyBackend> hotkey;      // Ctrl+Alt+Z
    std::unique_ptr<platform::TextRecognizer> textRecognizer; // reads photographed pages
    platform::ModuleLoader modules;                 // where parts loaded at first use are found
    bool startUpdater = true;                       // the update checker's daily schedule
};

// The program's parts: the base URL of VESK_API_BASE_URL (else production), the user's
// defaults file, the desktop's secret service, QtSpeech, the freedesktop notifier, launcher
// badge and push channel on the session bus, the default audio output (from the media module),
// the selection reader and hot key the desktop allows (X11: PRIMARY and a key grab; elsewhere
// the clipboard and none), Tesseract from its module and the silent answer cue; modules are
// found beside the program or in the installed modules folder. The secret service's store takes
// the session read ahead (readSessionAhead()), if any.
PlatformParts programParts(std::shared_ptr<platform::SecretReadAhead> sessionReadAhead);

// Starts reading the stored session's token from the desktop's secret service on a thread of
// its own. Called first thing in main(), before the application object exists, so the token is
// in by the time the services ask for it; null where the keychain is not the Secret Service.
std::shared_ptr<platform::SecretReadAhead> readSessionAhead();

} // namespace vesk::shell::ui
