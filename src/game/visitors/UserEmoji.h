#pragma once
// Emoji pictures a visitor shows now and then: one for 3-7 s, shrunk away
// in 0.5 s, then none for 3-5 s; the first 1-3.7 s after each enabling.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"

class UserEmoji : public engine::Behaviour {
    PARK_COMPONENT(UserEmoji, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::GameObject>> emojis;
    static void RegisterFields(engine::TypeBuilder<UserEmoji>& t);

    bool IsShowing() const { return static_cast<bool>(corEmoji); }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine EmojiSequence();
    engine::RoutineHandle corEmoji;
};
