/*
 * Turns a live world into indented JSON text in two stages: a tree of JSON values is built first,
 * then Print lays it out. Run emits the asset declarations, then walks the root objects, and
 * ObjectToJson recurses through components and children. Value converts a field by its kind and
 * serves both the live components and a fresh default instance, so the two results can be compared
 * directly. The scene's load record supplies asset names, template paths and original angles by
 * identity or address, so it must belong to the world being written. Problems gather in the result
 * during the walk and do not stop it.
 */
#include "scenefile/SceneWriter.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/runtime/World.h"
#include "scenefile/SceneFormat.h"

namespace engine {
namespace {
using Json = nlohmann::ordered_json;
using scene_format::FloatToShortDouble;

// Copies loader data into JSON recursively. Json is the ordered variant, so members come out in
// the order they are inserted here instead of sorted by key.
Json FromData(const DataValue& d) {
    switch (d.GetKind()) {
        case DataValue::Kind::Null:
            return nullptr;
        case DataValue::Kind::Bool:
            return d.AsBool();
        case DataValue::Kind::Number:
            return d.AsNumber();
        case DataValue::Kind::String:
            return d.AsString();
        case DataValue::Kind::Array: {
            Json a = Json::array();
            for (const DataValue& e : d.Items()) a.push_back(FromData(e));
            return a;
        }
        case DataValue::Kind::Object: {
            Json o = Json::object();
            for (const auto& [k, v] : d.Members()) o[k] = FromData(v);
            return o;
        }
    }
    return nullptr;
}

// Widening a float directly would expose its rounding, with 0.1f printing as 0.10000000149011612,
// so each value goes through FloatToShortDouble first.
Json Floats(std::initializer_list<float> values) {
    Json a = Json::array();
    for (float v : values) a.push_back(FloatToShortDouble(v));
    return a;
}

// Two-space indentation, with arrays of plain values on one line so vectors
// and colours read as [x, y, z].
void Print(const Json& j, int indent, std::string& out) {
    auto pad = [&](int n) { out.append(static_cast<size_t>(n), ' '); };
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            pad(indent + 2);
            // The key is dumped as a JSON string so that quotes, backslashes and control
            // characters in it are escaped.
            out += Json(it.key()).dump() + ": ";
            Print(it.value(), indent + 2, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += "}";
    } else if (j.is_array()) {
        bool flat = true;
        // An array counts as flat when no element is an array or object. [[0, 1], [2, 3]] gets one
        // line per inner array, and an empty array is flat and prints as [].
        for (const Json& e : j) flat = flat && !e.is_structured();
        if (flat) {
            out += "[";
            for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            pad(indent + 2);
            Print(j[i], indent + 2, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += "]";
    } else {
        out += j.dump();
    }
}

// Holds the state of a single write. Run moves the result out, so an instance serves one run, and
// it keeps only a reference to contents, which must outlive it.
class Writer {
public:
    Writer(const SceneContents& contents) : contents_(contents) {}
    SceneWriteResult Run(const World& world);

private:
    Json ObjectToJson(const GameObject& go);
    Json ComponentToJson(const Component& c);
    Json Value(const void* addr, const FieldOps& ops, const FieldInfo& info, const GameObject* owner,
               const std::string& label);
    Json RefToJson(Object* target, FieldKind kind, const GameObject* owner, const std::string& label);
    const std::map<std::string, Json>& Defaults(const ComponentType& type);
    // The author's angles while the rotation is unchanged since the load,
    // else angles read back from the quaternion.
    Json Degrees(const Quaternion& q, const void* key) const {
        // The key is the address the rotation was loaded into: the field itself, or the Transform
        // for an object's own rotation. The stored quaternion must still equal q, or the recorded
        // angles would hide a later change.
        auto it = contents_.rotations.find(key);
        if (it != contents_.rotations.end() && it->second.rotation == q) {
            const Vector3& d = it->second.degrees;
            return Floats({d.x, d.y, d.z});
        }
        Vector3 e = q.EulerAngles();
        return Json::array(
            {scene_format::TidyDegrees(e.x), scene_format::TidyDegrees(e.y), scene_format::TidyDegrees(e.z)});
    }
    void Problem(const GameObject* owner, const std::string& label, std::string message) {
        // The owner is null while default values are being computed, and problems from those are
        // dropped because they belong to no object in the scene.
        if (owner) result_.problems.push_back({"", owner->Path(), label, std::move(message), 0, 0});
    }

    const SceneContents& contents_;
    SceneWriteResult result_;
    // One entry per component type, filled on first use. References into a std::map survive later
    // insertions, so Defaults can return one.
    std::map<const ComponentType*, std::map<std::string, Json>> defaults_;
    std::vector<std::unique_ptr<Component>> defaultInstances_;
};

// Returns the default of each field as JSON, produced by the same Value call as live fields, so
// equality means the written text would be the same.
const std::map<std::string, Json>& Writer::Defaults(const ComponentType& type) {
    auto it = defaults_.find(&type);
    if (it != defaults_.end()) return it->second;
    std::map<std::string, Json>& out = defaults_[&type];
    // A type that cannot be created keeps an empty map, and ComponentToJson then writes out each
    // of its fields.
    if (!type.create) return out;
    // A fresh instance of the type holds the values a file may leave out.
    auto instance = type.create();
    std::vector<const FieldInfo*> fields;
    type.CollectFields(fields);
    for (const FieldInfo* f : fields)
        out[f->name] = Value(f->Address(instance.get()), *f->ops, *f, nullptr, f->name);
    defaultInstances_.push_back(std::move(instance));
    return out;
}

// A scene target becomes a path string, with ":" and the type name added for a component. A
// template becomes an object with "template" and, for a component, "component". Null is returned
// for no target or one of the wrong class.
Json Writer::RefToJson(Object* target, FieldKind kind, const GameObject* owner, const std::string& label) {
    if (!target) return nullptr;
    const Component* comp = nullptr;
    const GameObject* go = nullptr;
    if (kind == FieldKind::ComponentRef) {
        comp = dynamic_cast<const Component*>(target);
        if (comp) go = &comp->GetGameObject();
    } else {
        go = dynamic_cast<const GameObject*>(target);
    }
    if (!go) return nullptr;
    if (go->IsTemplate()) {
        // Climbs to the top of the template, since a template is known by the path of its root. A
        // target below that root has no written form, so it is reported and becomes null.
        const GameObject* root = go;
        while (root->GetTransform().Parent()) root = &root->GetTransform().Parent()->GetGameObject();
        const std::string* path = contents_.TemplatePathOf(*root);
        if (!path || root != go) {
            Problem(owner, label, "a reference into the inside of a template cannot be written");
            return nullptr;
        }
        Json j = Json::object();
        j["template"] = *path;
        if (comp) j["component"] = comp->Type().name;
        return j;
    }
    std::string path = go->Path();
    if (comp) path += ":" + comp->Type().name;
    return path;
}

// The counterpart of Loader::ParseValue: each kind is written in a form that method reads. As
// there, ops.kind must match the type behind addr.
Json Writer::Value(const void* addr, const FieldOps& ops, const FieldInfo& info, const GameObject* owner,
                   const std::string& label) {
    switch (ops.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(addr);
        case FieldKind::Int:
            return ops.getInt(addr);
        case FieldKind::Float:
            return FloatToShortDouble(*static_cast<const float*>(addr));
        case FieldKind::String:
            return *static_cast<const std::string*>(addr);
        case FieldKind::Vector2: {
            auto v = *static_cast<const Vector2*>(addr);
            return Floats({v.x, v.y});
        }
        case FieldKind::Vector3: {
            auto v = *static_cast<const Vector3*>(addr);
            return Floats({v.x, v.y, v.z});
        }
        case FieldKind::Quaternion:
            return Degrees(*static_cast<const Quaternion*>(addr), addr);
        case FieldKind::Color: {
            auto c = *static_cast<const Color*>(addr);
            // Hex is preferred; when HexColor yields nothing the four channels are written as
            // numbers.
            if (auto hex = scene_format::HexColor(c)) return *hex;
            return Floats({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            int v = ops.getInt(addr);
            // A value with no matching name is written as its number, so it is not lost: 5 in an
            // enum of three names comes out as 5.
            if (v >= 0 && static_cast<size_t>(v) < info.enumNames.size())
                return info.enumNames[static_cast<size_t>(v)];
            return v;
        }
        case FieldKind::Curve: {
            Json keys = Json::array();
            // Four numbers are written per key even if the file gave two, so [0, 1] comes back
            // with two zero tangents.
            for (const Keyframe& k : static_cast<const AnimationCurve*>(addr)->keys)
                keys.push_back(Floats({k.time, k.value, k.inTangent, k.outTangent}));
            Json j = Json::object();
            j["keys"] = std::move(keys);
            return j;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return RefToJson(ops.getRef(addr), ops.kind, owner, label);
        case FieldKind::Asset: {
            std::shared_ptr<Asset> a = ops.getAsset(addr);
            if (!a) return nullptr;
            // Matches by pointer, not by content or name, so two assets with equal settings stay
            // distinct. If one asset is listed twice, the first name is used.
            for (const LoadedAsset& la : contents_.assets)
                if (la.asset == a) return la.name;
            Problem(owner, label, "asset '" + a->name + "' was declared by no scene file");
            return nullptr;
        }
        case FieldKind::Array: {
            Json arr = Json::array();
            size_t n = ops.size(addr);
            // The const is cast away just to call at(); the elements are only read.
            void* mutableAddr = const_cast<void*>(addr);
            for (size_t i = 0; i < n; ++i)
                arr.push_back(Value(ops.at(mutableAddr, i), *ops.element, info, owner,
                                    label + "[" + std::to_string(i) + "]"));
            return arr;
        }
    }
    return nullptr;
}

Json Writer::ComponentToJson(const Component& c) {
    const ComponentType& type = c.Type();
    Json j = Json::object();
    // A component with a field called "type" is named by "component".
    j[type.FindField("type") ? "component" : "type"] = type.name;
    if (!c.IsEnabled()) j["enabled"] = false;
    const auto& defaults = Defaults(type);
    std::vector<const FieldInfo*> fields;
    type.CollectFields(fields);
    for (const FieldInfo* f : fields) {
        Json v = Value(f->Address(&c), *f->ops, *f, &c.GetGameObject(), type.name + "." + f->name);
        auto d = defaults.find(f->name);
        // A reference or asset that could not be written is null by now, so it is left out when
        // the default is null too. Its problem has already been recorded.
        if (d != defaults.end() && d->second == v) continue;
        j[f->name] = std::move(v);
    }
    return j;
}

Json Writer::ObjectToJson(const GameObject& go) {
    Json j = Json::object();
    j["name"] = go.Name();
    if (go.Tag() != "Untagged") j["tag"] = go.Tag();
    if (!go.ActiveSelf()) j["active"] = false;
    const Transform& t = go.GetTransform();
    Json tj = Json::object();
    Vector3 p = t.LocalPosition(), s = t.LocalScale();
    if (!(p == Vector3::Zero())) tj["position"] = Floats({p.x, p.y, p.z});
    // The rotation is looked up under the Transform's address, not under a field address as in
    // Value.
    if (!(t.LocalRotation() == Quaternion::Identity())) tj["rotation"] = Degrees(t.LocalRotation(), &t);
    if (!(s == Vector3::One())) tj["scale"] = Floats({s.x, s.y, s.z});
    if (!tj.empty()) j["transform"] = std::move(tj);
    Json comps = Json::array();
    // Starts at 1: component 0 is not listed here, and the transform has its own entry above.
    for (size_t i = 1; i < go.ComponentCount(); ++i) {
        const Component& c = go.ComponentAt(i);
        if (c.IsDestroyPending()) continue;
        comps.push_back(ComponentToJson(c));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    // Skipping a child that is waiting for destruction also drops its whole subtree, because the
    // recursion never enters it.
    for (const Transform* child : t.Children())
        if (!child->GetGameObject().IsDestroyPending())
            children.push_back(ObjectToJson(child->GetGameObject()));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

SceneWriteResult Writer::Run(const World& world) {
    Json doc = Json::object();
    Json assets = Json::object();
    for (const LoadedAsset& a : contents_.assets) {
        if (!a.asset) continue;
        Json decl = Json::object();
        decl["kind"] = a.kind;
        for (const auto& [k, v] : a.data.Members()) decl[k] = FromData(v);
        assets[a.name] = std::move(decl);
    }
    if (!assets.empty()) doc["assets"] = std::move(assets);
    Json objects = Json::array();
    for (const GameObject* root : world.Roots())
        if (root && !root->IsDestroyPending()) objects.push_back(ObjectToJson(*root));
    // Written even when empty, unlike "assets", so the document always has an "objects" list.
    doc["objects"] = std::move(objects);
    Print(doc, 0, result_.text);
    result_.text += "\n";
    // A member is not moved implicitly on return, so without std::move the text and problems would
    // be copied.
    return std::move(result_);
}

}  // namespace

SceneWriteResult SceneWriter::Write(const World& world, const SceneContents& contents) {
    return Writer(contents).Run(world);
}

}  // namespace engine
