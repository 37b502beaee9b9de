// The JSON examples of the documents, read from README.md and docs/*.md as
// they stand and loaded the way the game loads them, so an example that
// would not load fails here rather than misleading the next reader.
//
// To add an example: write the ```json block in the document, then add its
// row to kExamples, named by the document, the heading it stands under and
// its place among that heading's JSON blocks (1 for the first), and say how
// it loads:
//   - Load::Scene, with the asset path the document gives it
//     ("scenes/park.json"): a whole scene file, loaded by the scene loader.
//   - Load::Template, with its asset path ("templates/ride_station.json"):
//     a whole template file, loaded as the one instance of a small scene.
//   - Load::Component: a single component object, loaded on the one object
//     of a small scene wrapped round it.
// Every Scene and Template example of the documents is in the files of
// each load, so a scene example may instance a template example by its
// path. A row may add a check of what the document says the example does.
// A block without a row, or a row whose block is gone, fails
// DocumentExamples.EveryBlockHasItsRow.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "rides/RideManager.h"
#include "scenefile/SceneFileSource.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"

namespace fs = std::filesystem;

namespace {

enum class Load { Scene, Template, Component };

struct Example {
    const char* document;  // relative to the source folder
    const char* heading;   // the heading the block stands under
    int place;             // its place among that heading's JSON blocks, from 1
    Load load;
    const char* assetPath;  // for Scene and Template
    void (*check)(engine::World& world) = nullptr;
};

engine::GameObject& At(engine::World& world, const char* path) {
    engine::GameObject* go = world.FindByPath(path);
    if (!go) throw std::logic_error(std::string("no object ") + path);
    return *go;
}

// What the text beside the park example says its overrides do.
void CheckParkOverrides(engine::World& world) {
    EXPECT_EQ(At(world, "/Park/Ferris").GetComponent<RideManager>()->rideBuildCost, 2000);
    EXPECT_EQ(At(world, "/Park/Ferris").GetComponent<RideManager>()->currentSeats, 1);
    EXPECT_EQ(At(world, "/Park/Carousel").GetComponent<RideManager>()->rideBuildCost, 500);
    EXPECT_FLOAT_EQ(At(world, "/Park/Ferris/Gate").GetComponent<engine::Animator>()->speed, 2.0f);
    EXPECT_FALSE(At(world, "/Park/Ferris/Seats/Seat2").ActiveSelf());
    EXPECT_TRUE(At(world, "/Park/Carousel/Seats/Seat2").ActiveSelf());
    EXPECT_NE(world.FindByPath("/Park/Ferris/Flag"), nullptr);
}

const Example kExamples[] = {
    {"docs/scene-format.md", "A short example", 1, Load::Template, "templates/ride_station.json"},
    {"docs/scene-format.md", "A short example", 2, Load::Scene, "scenes/park.json", &CheckParkOverrides},
};

struct Block {
    std::string document, heading;
    int place = 0;
    int line = 0;  // of the block's first line in the document
    std::string text;
};

std::string SourceDir() {
    return PARK_SOURCE_DIR;
}

std::vector<std::string> Documents() {
    std::vector<std::string> docs{"README.md"};
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(SourceDir()) / "docs"))
        if (e.path().extension() == ".md") docs.push_back("docs/" + e.path().filename().string());
    return docs;
}

// The ```json blocks of one document, each under the heading before it.
std::vector<Block> JsonBlocks(const std::string& document, std::istream& in) {
    std::vector<Block> blocks;
    std::string line, heading;
    int lineNumber = 0, placeUnderHeading = 0;
    bool inFence = false, collecting = false;
    Block current;
    while (std::getline(in, line)) {
        ++lineNumber;
        const size_t start = line.find_first_not_of(' ');
        const std::string trimmed = start == std::string::npos ? "" : line.substr(start);
        if (trimmed.rfind("```", 0) == 0) {
            if (!inFence) {
                inFence = true;
                collecting = trimmed.substr(3) == "json";
                if (collecting) current = Block{document, heading, ++placeUnderHeading, lineNumber + 1, ""};
            } else {
                inFence = false;
                if (collecting) blocks.push_back(current);
                collecting = false;
            }
            continue;
        }
        if (inFence) {
            if (collecting) current.text += line + "\n";
        } else if (trimmed.rfind('#', 0) == 0) {
            heading = trimmed.substr(trimmed.find_first_not_of('#'));
            heading.erase(0, heading.find_first_not_of(' '));
            placeUnderHeading = 0;
        }
    }
    return blocks;
}

std::vector<Block> AllJsonBlocks() {
    std::vector<Block> all;
    for (const std::string& doc : Documents()) {
        std::ifstream in(fs::path(SourceDir()) / doc);
        EXPECT_TRUE(in) << "cannot read " << doc;
        for (Block& b : JsonBlocks(doc, in)) all.push_back(std::move(b));
    }
    return all;
}

// Names a row in gtest's messages.
void PrintTo(const Example& e, std::ostream* out) {
    *out << e.document << " \"" << e.heading << "\" " << e.place;
}

bool Matches(const Block& b, const Example& e) {
    return b.document == e.document && b.heading == e.heading && b.place == e.place;
}

std::string Describe(const Example& e) {
    return std::string(e.document) + ", \"" + e.heading + "\", JSON block " + std::to_string(e.place);
}

const Block* FindBlock(const std::vector<Block>& blocks, const Example& e) {
    for (const Block& b : blocks)
        if (Matches(b, e)) return &b;
    return nullptr;
}

// Every whole-file example of the documents, by its asset path.
void AddFileExamples(engine::MemoryFileSource& files, const std::vector<Block>& blocks) {
    for (const Example& e : kExamples)
        if (e.load != Load::Component)
            if (const Block* b = FindBlock(blocks, e)) files.Add(e.assetPath, b->text);
}

// Loads one example's text into `world` as its row says, among `files`;
// returns what the loader said.
engine::SceneLoadResult LoadExample(engine::World& world, const Example& e, const std::string& text,
                                    engine::MemoryFileSource& files) {
    std::string scene = "scenes/example.json";
    switch (e.load) {
        case Load::Scene:
            scene = e.assetPath;
            files.Add(scene, text);
            break;
        case Load::Template:
            files.Add(e.assetPath, text);
            files.Add(scene, std::string(R"({"objects": [{"instance": ")") + e.assetPath +
                                 R"(", "name": "Example"}]})");
            break;
        case Load::Component:
            files.Add(scene, R"({"objects": [{"name": "Example", "components": [)" + text + "]}]}");
            break;
    }
    engine::SceneLoadOptions options;
    options.files = &files;
    return engine::LoadScene(world, scene, options);
}

class DocumentExample : public GameTestWorld, public ::testing::WithParamInterface<Example> {};

std::string CaseName(const ::testing::TestParamInfo<Example>& info) {
    std::string name = fs::path(info.param.document).stem().string() + "_" + info.param.heading + "_" +
                       std::to_string(info.param.place);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace

TEST(DocumentExamples, EveryBlockHasItsRow) {
    const std::vector<Block> blocks = AllJsonBlocks();
    for (const Block& b : blocks) {
        bool listed = false;
        for (const Example& e : kExamples) listed = listed || Matches(b, e);
        EXPECT_TRUE(listed) << b.document << ":" << b.line << ": the JSON block " << b.place << " under \""
                            << b.heading << "\" has no row in kExamples";
    }
    for (const Example& e : kExamples)
        EXPECT_NE(FindBlock(blocks, e), nullptr) << Describe(e) << " is listed but not in the document";
}

TEST_P(DocumentExample, Loads) {
    const Example& e = GetParam();
    const std::vector<Block> blocks = AllJsonBlocks();
    const Block* block = FindBlock(blocks, e);
    ASSERT_NE(block, nullptr) << Describe(e) << " is not in the document";
    engine::MemoryFileSource files;
    AddFileExamples(files, blocks);
    engine::SceneLoadResult loaded = LoadExample(*world, e, block->text, files);
    ASSERT_TRUE(loaded.Ok()) << Describe(e) << " (from line " << block->line
                             << " of the document) does not load:\n"
                             << loaded.ProblemsText();
    if (e.check) e.check(*world);
    RunSeconds(1.0);  // and the loaded example runs
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentExample, ::testing::ValuesIn(kExamples), CaseName);

// A broken example is reported, named by its document and heading: the
// test is not satisfied by a load that checks nothing.
TEST(DocumentExamples, ABrokenBlockFailsToLoad) {
    std::istringstream doc("# Components\n\n```json\n{\"type\": \"Animator\", \"sped\": 1}\n```\n");
    const std::vector<Block> blocks = JsonBlocks("docs/broken.md", doc);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].heading, "Components");
    EXPECT_EQ(blocks[0].line, 4);
    engine::World world;
    const Example row{"docs/broken.md", "Components", 1, Load::Component, nullptr};
    engine::MemoryFileSource files;
    engine::SceneLoadResult loaded = LoadExample(world, row, blocks[0].text, files);
    EXPECT_FALSE(loaded.Ok()) << Describe(row);
    EXPECT_NE(loaded.ProblemsText().find("Animator has no field 'sped'"), std::string::npos)
        << loaded.ProblemsText();
}
