// Object paths ("/Park/Ferris", "./Seat") and the references to objects and
// components, which are resolved once the whole scene is built.
#include <string>

#include "engine/runtime/World.h"
#include "scenefile/SceneLoaderParts.h"

namespace engine::scene_load {

// Fills object and component fields in two stages, because a path may name something that is not
// built yet. Reading a field clears it and queues a request in pending_; ResolvePending later
// takes each request through ResolveRef, which walks the path with WalkPath or has the named
// template built, and then writes the pointer. The queue holds the addresses of the field, the
// value and the file name, so these must stay in place until then. CheckRequired reports the
// required fields that no setting reached.
void Loader::ReadReference(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                           const ValueSite& site) {
    if (v.IsNull()) {
        // A refused null leaves the field as it was; only an optional field is cleared.
        if (!info.optional) {
            Problem(*site.ctx.file, &site.owner, site.label, "this reference may not be empty");
            return;
        }
        ops.setRef(addr, nullptr);
        return;
    }
    if (!v.IsString() && !(v.IsObject() && v.Find("template")))
        return TypeProblem(v, site, "a path, {\"template\": file} or null");
    // Clearing first means a path that later fails to resolve leaves null, not a target from an
    // earlier setting.
    ops.setRef(addr, nullptr);
    pending_.push_back(
        {&site.owner, addr, &ops, &info, site.label, &v, site.ctx, site.topField, site.serial});
}

// Finds exactly one object or fails with the reason; it reports nothing itself, so each caller
// adds its own file and label. Names must be unique at each step walked: two matching siblings are
// an error, not a choice of the first.
Result<GameObject*> Loader::WalkPath(std::string_view path, const Ctx& ctx) const {
    using Failure = Result<GameObject*>;
    GameObject* at = nullptr;
    std::string_view rest;
    if (path.rfind("./", 0) == 0 || path == ".") {
        if (!ctx.relRoot) {
            return Failure::Fail("'./' paths work only inside a template or an instance");
        }
        at = ctx.relRoot;
        // Both "." and "./" leave nothing to walk, so they mean relRoot itself.
        rest = path.size() > 2 ? path.substr(2) : std::string_view();
    } else if (!path.empty() && path[0] == '/') {
        // For "/Park/Ferris/Seat", p is "Park/Ferris/Seat", the root name is "Park" and rest
        // becomes "Ferris/Seat". With no second slash, substr takes the whole of p as the name.
        std::string_view p = path.substr(1);
        size_t slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        int count = 0;
        // The loop runs on after a match to count them all. Objects waiting to be destroyed do not
        // count, so they can neither be found nor make a name ambiguous.
        for (GameObject* r : world_.Roots())
            if (r && !r->IsDestroyPending() && r->Name() == rootName) {
                if (!at) at = r;
                ++count;
            }
        if (count == 0) {
            return Failure::Fail("there is no root object '" + std::string(rootName) + "'");
        }
        if (count > 1) {
            return Failure::Fail(std::to_string(count) + " root objects are named '" + std::string(rootName) +
                                 "'; the path is ambiguous");
        }
        rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    } else {
        return Failure::Fail(
            "a path starts with '/' (in the scene) or './' (inside a template or an instance)");
    }
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts and "." stay at the same object, so "/Park//Ferris/" reads as
        // "/Park/Ferris". There is no step upwards: ".." is looked up as a child's name.
        if (part.empty() || part == ".") continue;
        GameObject* next = nullptr;
        int count = 0;
        for (Transform* child : at->GetTransform().Children()) {
            GameObject& c = child->GetGameObject();
            if (!c.IsDestroyPending() && c.Name() == part) {
                if (!next) next = &c;
                ++count;
            }
        }
        if (count == 0) {
            return Failure::Fail(at->Path() + " has no child '" + std::string(part) + "'");
        }
        if (count > 1) {
            return Failure::Fail(at->Path() + " has " + std::to_string(count) + " children named '" +
                                 std::string(part) + "'; the path is ambiguous");
        }
        at = next;
    }
    return at;
}

// Returns the object or component to store, or null when there is none to store. A string value is
// a path with an optional ":Type" at its end; an object value names a template file and perhaps a
// component in it.
Object* Loader::ResolveRef(const PendingRef& p) {
    const DataValue& v = *p.value;
    const std::string& file = *p.ctx.file;
    GameObject* go = nullptr;
    std::string typeName;
    std::string shown;
    if (v.IsString()) {
        std::string s = v.AsString();
        shown = s;
        // The last colon splits path from type: in "/Park/Ferris:Motor" it stands at 12, so
        // typeName is "Motor" and s shrinks to "/Park/Ferris". The full text stays in shown for
        // the problem message.
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            if (p.ops->kind == FieldKind::ObjectRef) {
                Problem(file, p.owner, p.label,
                        "an object reference names no component; drop ':" + s.substr(colon + 1) + "'");
                return nullptr;
            }
            typeName = s.substr(colon + 1);
            s.resize(colon);
        }
        Result<GameObject*> found = WalkPath(s, p.ctx);
        if (!found) {
            Problem(file, p.owner, p.label, "'" + shown + "' resolves to nothing: " + found.Error());
            return nullptr;
        }
        go = *found;
    } else {
        for (const DataValue::Member& m : v.Members())
            if (m.first != "template" && m.first != "component")
                Problem(file, p.owner, p.label + "." + m.first, "unknown key");
        const DataValue* comp = v.Find("component");
        if (comp) {
            if (p.ops->kind == FieldKind::ObjectRef || !comp->IsString()) {
                Problem(file, p.owner, p.label + ".component",
                        p.ops->kind == FieldKind::ObjectRef ? "an object reference names no component"
                                                            : "expected a component type name");
                return nullptr;
            }
            typeName = comp->AsString();
        }
        // This may build a whole template and so add entries to pending_ while ResolvePending is
        // going through it.
        go = EnsureTemplate(v["template"], p.ctx, p.owner, p.label);
        if (!go) return nullptr;
        shown = "template " + v["template"].AsString();
    }
    // An object reference ends here; refType is asked only for component fields.
    if (p.ops->kind == FieldKind::ObjectRef) return go;
    const ComponentType* want = p.ops->refType();
    // Without a written type the field's own type is looked for. A written one may be more
    // special, but must pass IsA, or the field would get a component it cannot hold.
    const ComponentType* type = want;
    if (!typeName.empty()) {
        type = ComponentRegistry::Find(typeName);
        if (!type) {
            Problem(file, p.owner, p.label, "unknown component type '" + typeName + "'");
            return nullptr;
        }
        if (!type->IsA(*want)) {
            Problem(file, p.owner, p.label, typeName + " is not a " + want->name);
            return nullptr;
        }
    }
    Component* c = go->GetComponent(*type);
    if (!c) {
        Problem(file, p.owner, p.label, go->Path() + " has no " + type->name + " component");
        return nullptr;
    }
    return c;
}

void Loader::ResolvePending() {
    // Resolving may load templates, which add more references to resolve.
    for (size_t i = 0; i < pending_.size() && !abort_; ++i) {
        // A copy, not a reference: ResolveRef can make pending_ grow, which may move its elements.
        // The loop goes by index and reads size() anew for the same reason.
        PendingRef p = pending_[i];
        // With serial 3 queued from a template and serial 7 recorded for the same field, entry 3
        // is dropped unresolved, so a broken path that was replaced gives no problem. The test
        // comes before p.field is used.
        if (fieldSerial_[p.topField] != p.serial) continue;  // the field was set again later
        Object* target = ResolveRef(p);
        if (target && !p.ops->setRef(p.field, target))
            Problem(*p.ctx.file, p.owner, p.label, "the target has the wrong type for this field");
    }
}

void Loader::CheckRequired() {
    std::vector<const FieldInfo*> fields;
    for (auto& [c, file] : createdComponents_) {
        fields.clear();
        c->Type().CollectFields(fields);
        for (const FieldInfo* f : fields) {
            FieldKind k = f->Kind();
            if (f->optional || !(IsRefKind(k) || k == FieldKind::Asset)) continue;
            // Asks whether a setting was recorded for the field's address, not what the field
            // holds now. A reference that was queued but failed to resolve is therefore not
            // reported a second time here.
            if (!fieldSerial_.count(f->Address(c)))
                Problem(*file, &c->GetGameObject(), c->Type().name + "." + f->name,
                        "a required reference is not set");
        }
    }
}

}  // namespace engine::scene_load
