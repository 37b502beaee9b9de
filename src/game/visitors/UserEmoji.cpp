/*
 * Each enabling starts one endless routine that shows, shrinks and hides random emojis, and
 * disabling stops it. The handle in corEmoji ties the two together and is what IsShowing reports,
 * so that stays true during the pauses between pictures as well.
 */
#include "visitors/UserEmoji.h"

#include "core/ExtensionMethods.h"
#include "engine/runtime/Random.h"
#include "engine/tween/Tween.h"

using engine::Random;

PARK_REGISTER_COMPONENT(UserEmoji);

void UserEmoji::RegisterFields(engine::TypeBuilder<UserEmoji>& t) {
    PARK_FIELD(t, emojis);
}

void UserEmoji::OnEnable() {
    // Stopping a routine still held keeps two sequences from running over the same emojis.
    if (corEmoji) StopRoutine(corEmoji);
    corEmoji = StartRoutine(EmojiSequence());
}

void UserEmoji::OnDisable() {
    if (corEmoji) StopRoutine(corEmoji);
    corEmoji = {};
}

engine::Routine UserEmoji::EmojiSequence() {
    co_await engine::WaitForSeconds{Random::Range(1.0f, 3.7f)};
    while (true) {
        ExtensionMethods::SetActiveAll(emojis, false);
        co_await engine::EndOfFrame{};
        if (emojis.empty()) co_return;
        const auto r = static_cast<size_t>(Random::Range(0, static_cast<int>(emojis.size())));
        engine::GameObject* shown = emojis[r].Get();
        if (shown) shown->SetActive(true);
        // The object may be gone after this wait, so the Ref is read again below.
        co_await engine::WaitForSeconds{Random::Range(3.0f, 7.0f)};
        // The emoji object grows back by itself when shown again; here it only shrinks.
        if ((shown = emojis[r].Get()))
            engine::Tween::Scale(shown->GetTransform(), engine::Vector3::Zero(), 0.5f)
                .SetEase(engine::Ease::OutQuint);
        // The shrink is not awaited and runs inside this pause: a 3 s draw leaves about 2.5 s with
        // nothing visible.
        co_await engine::WaitForSeconds{Random::Range(3.0f, 5.0f)};
    }
}
