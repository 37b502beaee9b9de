// The interface fonts the browser carries are cut to the characters the game
// can show (tools/font-subset, built beside the tests): every character of
// the scene data, of the texts the park shows while it plays and of the
// code's formatted texts (money in both number forms, unit letters, times
// away, levels, the locale's separators) must draw as itself in both faces.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/MoneyText.h"
#include "engine/widgets/Text.h"
#include "render/FontAtlas.h"
#include "render/SpriteAtlas.h"
#include "rides/IdleEarnings.h"
#include "support/RealParkWorld.h"

namespace {

uint32_t NextCodepoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

class InterfaceGlyphsTest : public RealParkWorld {
protected:
    engine::SpriteAtlas atlas;
    std::unique_ptr<engine::FontAtlas> font;
    // Characters with no glyph of their own, each with the first text it was met in.
    std::vector<std::string> missing;
    std::set<uint32_t> reported;

    void SetUp() override {
        RealParkWorld::SetUp();
        auto loaded = engine::FontAtlas::Load(atlas, {PARK_SUBSET_FONT_DIR});
        ASSERT_TRUE(loaded) << loaded.Error();
        font = std::move(loaded).Value();
    }
    void Cover(const std::string& text, const std::string& where) {
        for (size_t i = 0; i < text.size();) {
            const uint32_t cp = NextCodepoint(text, i);
            if (cp < 0x20 || reported.count(cp)) continue;
            for (bool bold : {false, true}) {
                if (font->HasGlyph(cp, bold)) continue;
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", cp);
                missing.push_back(std::string(code) + (bold ? " (bold)" : "") + " in " + where + ": \"" +
                                  text + "\"");
                reported.insert(cp);
                break;
            }
        }
    }
    void CoverJson(const nlohmann::json& j, const std::string& where) {
        if (j.is_string()) Cover(j.get<std::string>(), where);
        if (!j.is_structured()) return;
        for (const auto& [key, value] : j.items()) CoverJson(value, where);
    }
    int textsSeen = 0;
    void CoverShownTexts(const std::string& when) {
        for (engine::TextGraphic* t : world->FindObjectsOfType<engine::TextGraphic>(true)) {
            Cover(engine::RichTextPlain(t->text), when + " " + t->GetGameObject().Path());
            ++textsSeen;
        }
    }
    std::string Missing() const {
        std::string out;
        for (const std::string& m : missing) out += "\n  " + m;
        return out;
    }
};

TEST_F(InterfaceGlyphsTest, EveryCharacterOfTheSceneDataHasAGlyph) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(PARK_SOURCE_DIR) + "/assets")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
        CoverJson(j, fs::relative(entry.path(), PARK_SOURCE_DIR).string());
        ++files;
    }
    EXPECT_GT(files, 10);
    // The margin every name and number is drawn from.
    for (char c = ' '; c < 127; ++c) Cover(std::string(1, c), "printable ASCII");
    EXPECT_TRUE(missing.empty()) << Missing();
}

TEST_F(InterfaceGlyphsTest, EveryTextThePlayingParkShowsHasAGlyph) {
    UseTestClock();
    LoadPark();
    CoverShownTexts("at start");
    // Bought, raised and running: prices, fares, levels, seats, pop-ups.
    engine::Prefs::SetFloat("CurrentMoney", 5.0e7f);
    for (const char* ride : {"/Park/Area1/Rides/FerrisWheel", "/Park/Area1/Rides/SwingBoat"}) {
        WalkTo(ride + std::string("/OperationBuild"));
        RunSeconds(3);
        CoverShownTexts(std::string("after building ") + ride);
    }
    RunSeconds(30);
    CoverShownTexts("after 30 s");
    EXPECT_GT(textsSeen, 100);
    EXPECT_TRUE(missing.empty()) << Missing();
}

TEST_F(InterfaceGlyphsTest, EveryFormattedTextHasAGlyph) {
    std::vector<MoneyText::NumberSymbols> symbols = {MoneyText::NumberSymbols{}};
    if (MoneyText::IsLocaleInstalled("de_DE.UTF-8"))
        symbols.push_back(MoneyText::NumberSymbolsOf("de_DE.UTF-8"));
    for (const MoneyText::NumberSymbols& s : symbols) {
        MoneyText::UseNumberSymbols(s);
        for (float amount :
             {-1234.5f, 0.0f, 7.0f, 999.5f, 1000.0f, 15000.0f, 99999.0f, 123456.0f, 2.5e9f, 3.0e12f}) {
            const std::string where = "money with '" + s.decimalSeparator + "' '" + s.minusSign + "'";
            Cover(engine::RichTextPlain(MoneyText::ToCurrencyText(amount)), where);
            const SmallCurrency small = MoneyText::GetSmallCurrency(amount);
            Cover("$" + small.number + small.unit, where);
        }
    }
    MoneyText::UseNumberSymbols({});
    for (double seconds : {30.0, 600.0, 3600.0, 5400.0, 200000.0})
        Cover(IdleEarnings::AwayText(seconds), "time away");
    EXPECT_TRUE(missing.empty()) << Missing();
}

}  // namespace
