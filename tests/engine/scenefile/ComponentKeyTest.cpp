// A component with a field of its own called "type" (a zone's action) is
// named by "component" in scene files, and written back the same way.
#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "player/Operation.h"
#include "scenefile/SceneLoader.h"
#include "scenefile/SceneWriter.h"

using namespace engine;

TEST(SceneComponentKey, FieldNamedTypeIsSetWhenTheComponentIsNamedByComponent) {
    const char* text = R"({"objects": [
        {"name": "OperationBuild", "components": [{"component": "Operation", "type": "AddManager"}]},
        {"name": "OperationOther", "components": [{"component": "Operation", "type": 4}]}
    ]})";
    World world;
    SceneLoadResult r = LoadSceneText(world, text, "scenes/zones.json");
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    auto* op = world.FindByPath("/OperationBuild")->GetComponent<Operation>();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->type, OperationType::AddManager);
    EXPECT_EQ(world.FindByPath("/OperationOther")->GetComponent<Operation>()->type, OperationType::SpyGlass);

    SceneWriteResult w = SceneWriter::Write(world, r.contents);
    EXPECT_NE(w.text.find("\"component\": \"Operation\""), std::string::npos) << w.text;
    World again;
    SceneLoadResult r2 = LoadSceneText(again, w.text, "scenes/zones.json");
    ASSERT_TRUE(r2.Ok()) << r2.ProblemsText();
    EXPECT_EQ(again.FindByPath("/OperationBuild")->GetComponent<Operation>()->type,
              OperationType::AddManager);
}
