#pragma once
// Base of the game's managers: each manager type has one live instance,
// found in the scene or created as a stand-by object on first use.
#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

template <class T>
class MonoSingleton : public engine::Behaviour {
public:
    // The single instance: found in the scene or created on first use.
    static T* instance();
    static bool isTemporaryInstance() { return isTemporaryInstance_; }
    // Called exactly once per type, by whichever of instance() and the
    // creation step first finds the type uninitialised.
    virtual void Init() {}

    // The creation step. Types that declare their own Awake replace it.
    void Awake() override;
    // The quit step: forget the instance; the flags keep their values.
    void OnApplicationQuit() override { m_Instance.Reset(); }

private:
    static inline engine::Ref<T> m_Instance;
    static inline bool isTemporaryInstance_ = false;
    static inline bool _isInitialized = false;
    static const std::string& TypeName() { return T::StaticType().name; }
};

template <class T>
T* MonoSingleton<T>::instance() {
    if (!m_Instance) {
        engine::World* world = engine::World::Current();
        m_Instance = world ? world->FindObjectOfType<T>() : nullptr;
        if (!m_Instance) {
            engine::Log::Warning("No instance of " + TypeName() + ", a temporary one is created.");
            isTemporaryInstance_ = true;
            if (world) {
                engine::GameObject& go = world->CreateGameObject("Temp Instance of " + TypeName());
                // Attaching runs the creation step before control returns.
                m_Instance = &go.AddComponent<T>();
            }
            if (!m_Instance) engine::Log::Error("Problem during the creation of " + TypeName());
        }
        if (!_isInitialized && m_Instance) {
            _isInitialized = true;
            m_Instance->Init();
        }
    }
    return m_Instance.Get();
}

template <class T>
void MonoSingleton<T>::Awake() {
    T* self = static_cast<T*>(this);
    if (!m_Instance) {
        m_Instance = self;
    } else if (m_Instance.Get() != self) {
        // A second instance replaces the first: the older component goes at once.
        GetWorld().DestroyImmediate(*m_Instance.Get());
        m_Instance = self;
        return;
    }
    if (!_isInitialized) {
        GetGameObject().DontDestroyOnLoad();
        _isInitialized = true;
        m_Instance->Init();
    }
}
