#pragma once
// The player's one money balance. It lives only in the settings store (no
// copy in memory): every read goes to the store, every write stores and
// saves at once. After each change it tells the money display and the
// manager-hiring offer.
#include <cstdint>
#include <string>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"

class MoneyManager : public MonoSingleton<MoneyManager> {
    PARK_COMPONENT(MoneyManager, MonoSingleton<MoneyManager>)

public:
    static void RegisterFields(engine::TypeBuilder<MoneyManager>& t);

    // The balance in dollars.
    float currentMoney() const { return CurrentMoney(); }
    // Whether the balance is at least `cost` dollars. Prices are whole
    // dollars; a ride's higher levels cost more than an int holds.
    bool CanBuy(int64_t cost) const;
    // Pays `cost` when the balance allows it; true when paid. Does not
    // re-evaluate the hire offer (callers that need it do it themselves).
    bool Buy(int64_t cost);
    // Credits `m` dollars (may be zero or fractional).
    void AddMoney(float m);
    // Dollars credited since this manager was created (what a run earned;
    // not stored).
    double EarnedThisRun() const { return earnedThisRun_; }

    // Shows the stored balance (counted up, no pop-up) and lets the hiring
    // manager decide on its zone. With the testing flag the balance is reset
    // to a large sum first.
    void Start() override;

    // Balance of a fresh install, and of a testing build at every start.
    static constexpr float kStartingMoney = 15000.0f;
    static constexpr float kTestingMoney = 100000000.0f;

private:
    float CurrentMoney() const { return money_.Get(); }
    void SetCurrentMoney(float value) { money_.Set(value); }

    StoredFloat money_{std::string(StoreKeys::kCurrentMoney), kStartingMoney};
    double earnedThisRun_ = 0.0;
};
