/*
 * Looks up the camera components in the registry by name and checks that each can be created and
 * lists the expected fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ComponentRegistry.h"

using namespace engine;

namespace {
// Collects the names in the order they were registered.
std::vector<std::string> OwnFieldNames(const ComponentType& type) {
    std::vector<std::string> names;
    for (const FieldInfo& f : type.fields) names.push_back(f.name);
    return names;
}
}  // namespace

TEST(CameraRegistration, SceneDataNamesTheFieldsAsTheGameDoes) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* type;
        Names fields;
    } cases[] = {
        {"CameraManager", {"camMain", "camFinish", "camFinishOpenHospital", "finishTarget"}},
        {"CamFreezAxis",
         {"X_Position", "Y_Position", "Z_Position", "isXAxis", "isYAxis", "isZAxis", "isYOnlyUp"}},
        {"SpyGlass", {"imgFillStart", "operationObj", "camObj", "isZoom"}},
    };
    for (const Case& c : cases) {
        const ComponentType* type = ComponentRegistry::Find(c.type);
        // A missing type has to end the test here, since the next lines dereference the pointer.
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_NE(type->create, nullptr) << c.type;
        // Vectors compare by length and order too, so an added, dropped or moved field fails, not
        // just a renamed one.
        EXPECT_EQ(OwnFieldNames(*type), c.fields) << c.type;
    }
    // The rig calls every extension of a virtual camera's object.
    EXPECT_TRUE(ComponentRegistry::Find("CamFreezAxis")->IsA(*ComponentRegistry::Find("CameraExtension")));
}
