// The asset kinds every scene can declare: materials, procedural meshes,
// synthesised audio clips and fonts.
#include <array>
#include <memory>
#include <string>

#include "audio/AudioSynth.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "scenefile/AssetRegistry.h"
#include "scenefile/SceneFormat.h"

namespace engine {
namespace {

// "#RRGGBB(AA)" or [r, g, b(, a)] with components in 0..1.
Status ReadColor(const DataValue& v, Color& out, const char* field) {
    // A string is treated as hex and never falls through to the array form. The output is assigned
    // only once the whole colour has been accepted, so a failure leaves the caller's colour alone.
    if (v.IsString()) {
        auto c = scene_format::ParseHexColor(v.AsString());
        if (!c)
            return Status::Fail(std::string(field) + ": not a colour '" + v.AsString() +
                                "' (use #RRGGBB or #RRGGBBAA)");
        out = *c;
        return {};
    }
    if (v.IsArray() && (v.Size() == 3 || v.Size() == 4)) {
        // Alpha starts at 1, so [1, 0, 0] gives an opaque red.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.Size(); ++i) {
            if (!v.Items()[i].IsNumber())
                return Status::Fail(std::string(field) + ": colour components must be numbers");
            const double x = v.Items()[i].AsNumber();
            // Written as a negated test so that NaN, which fails both comparisons, is refused too.
            if (!(x >= 0.0 && x <= 1.0))
                return Status::Fail(std::string(field) + ": colour components lie in 0 to 1; [" +
                                    std::to_string(i) + "] is " + scene_format::FormatNumber(x));
            c[i] = static_cast<float>(x);
        }
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    return Status::Fail(std::string(field) + ": expected a colour (#RRGGBB or [r, g, b, a])");
}

// Refuses any member outside the list, so a misspelling such as "colour" fails with its name
// instead of being silently ignored.
Status OnlyKeys(const DataValue& d, std::initializer_list<const char*> keys) {
    for (const auto& m : d.Members()) {
        bool known = false;
        for (const char* k : keys) known = known || m.first == k;
        if (!known) return Status::Fail("unknown field '" + m.first + "'");
    }
    return {};
}

// Starts from a default Material and overwrites just the fields present, so an empty declaration
// is valid. The first bad field ends the build, and the partly filled material is released with
// its shared pointer.
AssetBuildResult MakeMaterial(const DataValue& d) {
    if (Status keys = OnlyKeys(d, {"color", "emission", "unlit"}); !keys) return Failure(keys);
    auto m = std::make_shared<Material>();
    if (const DataValue* c = d.Find("color"))
        if (Status read = ReadColor(*c, m->color, "color"); !read) return Failure(read);
    if (const DataValue* e = d.Find("emission"))
        if (Status read = ReadColor(*e, m->emission, "emission"); !read) return Failure(read);
    if (const DataValue* u = d.Find("unlit")) {
        // This is a number, not a flag: true is refused, while 0, 0.5 and 1 are accepted.
        if (!u->IsNumber() || u->AsNumber() < 0 || u->AsNumber() > 1)
            return AssetBuildResult::Fail("unlit: expected a number from 0 to 1");
        m->unlit = static_cast<float>(u->AsNumber());
    }
    return AssetBuildResult(m);
}

AssetBuildResult MakeMesh(const DataValue& d) {
    if (Status known = OnlyKeys(d, {"shape", "size", "segments"}); !known) return Failure(known);
    // The position of a name is cast to MeshShape below, so this list must keep the order of that
    // enum: "box" gives 0 and "plane" gives 7. A new shape also has to be added to the message
    // that lists them.
    static constexpr std::array<const char*, 8> kShapes = {"box",     "cylinder", "cone", "sphere",
                                                           "capsule", "torus",    "disc", "plane"};
    auto m = std::make_shared<Mesh>();
    const DataValue* shape = d.Find("shape");
    // The shape is the one required field; size and segments keep the Mesh defaults when absent.
    if (!shape || !shape->IsString())
        return AssetBuildResult::Fail(
            "shape: expected one of box, cylinder, cone, sphere, capsule, torus, disc, plane");
    bool found = false;
    for (size_t i = 0; i < kShapes.size(); ++i)
        if (shape->AsString() == kShapes[i]) {
            m->shape = static_cast<MeshShape>(i);
            found = true;
        }
    if (!found) return AssetBuildResult::Fail("shape: unknown shape '" + shape->AsString() + "'");
    if (const DataValue* s = d.Find("size")) {
        if (!s->IsArray() || s->Size() != 3) return AssetBuildResult::Fail("size: expected [x, y, z]");
        float v[3];
        for (int i = 0; i < 3; ++i) {
            const DataValue& c = s->Items()[static_cast<size_t>(i)];
            // Both limits are included, so a component of 0 is accepted, which allows a mesh with
            // no extent along an axis.
            if (!c.IsNumber() || c.AsNumber() < 0 || c.AsNumber() > 1000)
                return AssetBuildResult::Fail("size: components must be numbers from 0 to 1000");
            v[i] = static_cast<float>(c.AsNumber());
        }
        m->size = {v[0], v[1], v[2]};
    }
    if (const DataValue* n = d.Find("segments")) {
        // The bounds are checked on the double before the cast to int, so the conversion cannot
        // overflow.
        if (!n->IsNumber() || n->AsNumber() < 3 || n->AsNumber() > 128)
            return AssetBuildResult::Fail("segments: expected a whole number from 3 to 128");
        m->segments = static_cast<int>(n->AsNumber());
    }
    return AssetBuildResult(m);
}

// Validates the sound's name and stores it in the clip; no audio is generated here.
AssetBuildResult MakeClip(const DataValue& d) {
    if (Status known = OnlyKeys(d, {"synth"}); !known) return Failure(known);
    const DataValue* synth = d.Find("synth");
    // Copied into a std::string so it can be joined into both messages below.
    const std::string kinds(AudioSynth::KindList());
    if (!synth || !synth->IsString()) return AssetBuildResult::Fail("synth: expected one of " + kinds);
    const std::string& s = synth->AsString();
    if (!AudioSynth::IsKind(s))
        return AssetBuildResult::Fail("synth: unknown sound '" + s + "' (" + kinds + ")");
    auto c = std::make_shared<AudioClip>();
    c->synth = s;
    return AssetBuildResult(c);
}

AssetBuildResult MakeFont(const DataValue& d) {
    if (Status known = OnlyKeys(d, {"family"}); !known) return Failure(known);
    auto f = std::make_shared<Font>();
    if (const DataValue* fam = d.Find("family")) {
        // Leaving out "family" keeps the Font default, but an empty name is an error and does not
        // mean the default.
        if (!fam->IsString() || fam->AsString().empty())
            return AssetBuildResult::Fail("family: expected a font name");
        f->family = fam->AsString();
    }
    return AssetBuildResult(f);
}

// Runs the registrations during static initialisation, with no call needed from elsewhere. The
// order between source files is not fixed at that stage, so Register must not depend on another
// file's globals being ready. The bool exists just to give the lambda an initialiser to run in.
[[maybe_unused]] const bool kRegistered = [] {
    AssetRegistry::Register(Material::kAssetKind, MakeMaterial);
    AssetRegistry::Register(Mesh::kAssetKind, MakeMesh);
    AssetRegistry::Register(AudioClip::kAssetKind, MakeClip);
    AssetRegistry::Register(Font::kAssetKind, MakeFont);
    return true;
}();

}  // namespace
}  // namespace engine
