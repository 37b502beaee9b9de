// The real park's zones as a newcomer meets them: the ring drawn on the
// ground is where the keeper's body starts the fill, the ring lights while it
// fills, a price the balance cannot pay reads dimmed and flashes red at a
// refused stop, and manager figures stand only beside rides that stand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "player/Operation.h"
#include "player/PlayerMovements.h"
#include "rides/RideSetup.h"
#include "support/RealParkWorld.h"
#include "ui/ZoneLook.h"

using namespace engine;

namespace {

// A stand-in for the keeper's body: says whether it overlaps one trigger.
class TriggerProbe : public Behaviour {
    PARK_COMPONENT(TriggerProbe, Behaviour)
public:
    const Collider* zone = nullptr;
    bool inside = false;
    void OnTriggerEnter(Collider& other) override { inside |= &other == zone; }
    void OnTriggerStay(Collider& other) override { inside |= &other == zone; }
};

// The ring sprite's stroke ends at this share of its half size.
constexpr float kRingOuterEdge = 0.95f;

class ParkZonesAnswer : public RealParkWorld {
protected:
    std::vector<GameObject*> Zones() {
        std::vector<GameObject*> zones;
        world->ForEachObject([&](GameObject& go) {
            if (go.GetComponent<Operation>() && go.Name().rfind("Operation", 0) == 0 &&
                go.GetTransform().Find("Ring"))
                zones.push_back(&go);
        });
        return zones;
    }
    Color CostColour(const std::string& zone) { return Object(zone + "/Cost").GetComponent<Text>()->color; }
};

}  // namespace

// On every zone of the park, in sixteen directions, the keeper's body first
// touches the trigger where the drawn ring's outer edge lies.
TEST_F(ParkZonesAnswer, EveryZonesRingIsWhereItsTriggerBegins) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunSeconds(0.5);
    const CapsuleCollider& body =
        *world->FindObjectOfType<PlayerMovements>()->GetComponent<CapsuleCollider>();
    GameObject& probeObject = world->CreateGameObject("Probe");
    probeObject.AddComponent<Rigidbody>().isKinematic = true;
    CapsuleCollider& probeBody = probeObject.AddComponent<CapsuleCollider>();
    probeBody.radius = body.radius;
    probeBody.height = body.height;
    probeBody.center = body.center;
    TriggerProbe& probe = probeObject.AddComponent<TriggerProbe>();
    const std::vector<GameObject*> zones = Zones();
    ASSERT_GE(zones.size(), 25u);  // build, start, upgrade and collect zones of ten rides, and the rest
    for (GameObject* zone : zones) {
        zone->SetActive(true);
        for (Transform* up = zone->GetTransform().Parent(); up; up = up->Parent())
            up->GetGameObject().SetActive(true);
        const Transform& t = zone->GetTransform();
        const RectTransform& ring = *Object(zone->Path() + "/Ring").GetComponent<RectTransform>();
        const float drawn = ring.sizeDelta.x * 0.5f * kRingOuterEdge *
                            zone->GetComponent<Canvas>()->worldScale * t.LossyScale().x;
        Collider* trigger = zone->GetComponent<Collider>();
        ASSERT_TRUE(trigger && trigger->isTrigger) << zone->Path();
        trigger->SetEnabled(true);  // a cash pile's is off while no money lies there
        probe.zone = trigger;
        const Vector3 centre = t.Position();
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 8.0f;
            const Vector3 dir{std::cos(a), 0.0f, std::sin(a)};
            auto insideAt = [&](float d) {
                probeObject.GetTransform().SetPosition({centre.x + dir.x * d, 0.0f, centre.z + dir.z * d});
                world->RunFrames(2);
                probe.inside = false;
                world->RunFrames(2);
                return probe.inside;
            };
            float in = 0.5f, out = 3.0f;
            ASSERT_TRUE(insideAt(in)) << zone->Path();
            for (int i = 0; i < 10; ++i) {
                const float mid = (in + out) * 0.5f;
                (insideAt(mid) ? in : out) = mid;
            }
            EXPECT_NEAR(in, drawn, 0.03f) << zone->Path() << " towards " << k * 22.5f << " degrees";
        }
        probeObject.GetTransform().SetPosition({0, -50, 0});
    }
}

// The first ride's price reads in its colour while $15K pays it; a dearer
// one reads dimmed; the keeper stopping on the dear one makes its price
// flash red and shake, and standing on the cheap one lights its ring.
TEST_F(ParkZonesAnswer, PricesTellWhatTheBalancePays) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunSeconds(1);
    const std::string cheap = "/Park/Area1/Rides/FerrisWheel/OperationBuild";
    const std::string dear = "/Park/Area1/Rides/SwingBoat/OperationBuild";
    const Color white = CostColour(cheap);
    EXPECT_GT(white.r, 0.95f);
    const Color dimmed = CostColour(dear);
    EXPECT_LT(dimmed.r, white.r * 0.7f);
    EXPECT_LT(dimmed.a, 0.8f);

    ZoneLook& dearLook = *Object(dear).GetComponent<ZoneLook>();
    const Vector3 rest = Object(dear + "/Cost").GetTransform().LocalPosition();
    ASSERT_TRUE(WalkTo(dear));
    float reddest = 0.0f, farthest = 0.0f;
    for (int f = 0; f < 60; ++f) {
        world->Step();
        const Color c = CostColour(dear);
        reddest = std::max(reddest, c.r - c.g);
        farthest =
            std::max(farthest, std::fabs(Object(dear + "/Cost").GetTransform().LocalPosition().x - rest.x));
    }
    EXPECT_GT(reddest, 0.6f) << "no red flash";
    EXPECT_GT(farthest, 5.0f) << "no shake";
    RunSeconds(1);
    EXPECT_FALSE(dearLook.Flashing());
    EXPECT_NEAR(Object(dear + "/Cost").GetTransform().LocalPosition().x, rest.x, 1e-3f);

    Transform& ring = Object(cheap + "/Ring").GetTransform();
    EXPECT_FLOAT_EQ(ring.LocalScale().x, 1.0f);
    ASSERT_TRUE(WalkTo(cheap));
    RunSeconds(0.3);
    EXPECT_GT(ring.LocalScale().x, 1.0f + ZoneLook::kGlowGrowth * 0.9f);
}

// The second area's rides count as managed from the start, but their
// manager figures wait for the ride: none stands at a tent.
TEST_F(ParkZonesAnswer, ManagerFiguresStandOnlyBesideRidesThatStand) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunSeconds(2);
    int managedTents = 0;
    for (RideManager* station : world->FindObjectsOfType<RideManager>()) {
        RideSetup* setup = station->GetComponent<RideSetup>();
        if (!setup || !setup->modelManager) continue;
        const bool stands = station->isBuilt() || !station->isBuiltRequire;
        if (station->hasManager() && !stands) ++managedTents;
        EXPECT_EQ(setup->modelManager->ActiveSelf(), station->hasManager() && stands) << station->Name();
    }
    EXPECT_GT(managedTents, 0) << "no managed ride waits under its tent";
}
