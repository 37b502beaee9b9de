#pragma once
// What a test needs to observe a player's view without a device: a memory
// settings store, recording device services and a recording audio backend,
// installed for as long as this lives.
#include <memory>

#include "audio/RecordingAudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Prefs.h"
#include "engine/services/Services.h"
#include "services/RecordingServices.h"

struct InstalledDevices {
    std::unique_ptr<engine::KeyValueStore> store = engine::Prefs::MakeMemoryStore();
    engine::RecordingServices services = engine::MakeRecordingServices();
    engine::RecordingAudioBackend audio;

    InstalledDevices() {
        engine::Prefs::Install(store.get());
        engine::Services::Install(&services.services);
        engine::Audio::Install(&audio);
    }
    ~InstalledDevices() {
        engine::Audio::Install(nullptr);
        engine::Services::Install(nullptr);
        engine::Prefs::Install(nullptr);
    }
    InstalledDevices(const InstalledDevices&) = delete;
    InstalledDevices& operator=(const InstalledDevices&) = delete;
};
