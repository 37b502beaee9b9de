// Field values by kind: what each kind of field accepts from a scene file,
// and the problem it reports otherwise.
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "engine/runtime/AnimationCurve.h"
#include "scenefile/SceneFormat.h"
#include "scenefile/SceneLoaderParts.h"

namespace engine::scene_load {

using scene_format::FormatNumber;

// Reads exactly n numbers into out and reports the first mismatch it meets. On failure out may
// already hold the leading elements, so the callers here pass a scratch array and copy it to the
// field after success. Label and owner come as separate arguments so that ReadCurve can name a
// single key in its problem.
bool Loader::ReadFloats(const DataValue& v, size_t n, float* out, const std::string& label, const Ctx& ctx,
                        const GameObject& owner, const char* what) {
    auto fail = [&](const std::string& why) {
        Problem(*ctx.file, &owner, label, std::string("expected ") + what + ", " + why);
        return false;
    };
    if (!v.IsArray()) return fail("got " + Describe(v));
    // The length must match exactly: [1, 2] for a Vector3 is reported as "got an array of 2" and
    // nothing is padded.
    if (v.Size() != n) return fail("got an array of " + std::to_string(v.Size()));
    for (size_t i = 0; i < n; ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        const DataValue& e = v.Items()[i];
        if (!e.IsNumber()) return fail("got " + Describe(e) + " at " + at);
        const double d = e.AsNumber();
        // A number can fit a double and still not a float: 1e39 is above the float limit of about
        // 3.4e38, so it is reported instead of stored.
        if (!ToFloat(d, out[i]))
            return fail("but " + at + " is " + FormatNumber(d) + ", too large for a number");
    }
    return true;
}

// Resolves the field's storage inside the component and hands it to ParseValue. Each call takes a
// new serial and records it under the field's address, so after a second set of the same field the
// recorded serial differs from the one the first set's ValueSite carries.
void Loader::SetField(Component& c, const FieldInfo& f, const DataValue& value, const Ctx& ctx) {
    void* addr = f.address(&c);
    uint32_t serial = ++serialCounter_;
    fieldSerial_[addr] = serial;
    const std::string label = c.Type().name + "." + f.name;
    ParseValue(addr, *f.ops, f, value, ValueSite{label, ctx, c.GetGameObject(), addr, serial});
}

void Loader::TypeProblem(const DataValue& v, const ValueSite& site, const std::string& expected) {
    Problem(*site.ctx.file, &site.owner, site.label, "expected " + expected + ", got " + Describe(v));
}

// Both ends of the range belong to it, and a field without a range accepts any number. A failure
// is reported here, so callers just skip the store and add no message of their own.
bool Loader::InRange(double d, const FieldInfo& info, const ValueSite& site) {
    if (!info.hasRange || (d >= info.minValue && d <= info.maxValue)) return true;
    Problem(*site.ctx.file, &site.owner, site.label,
            FormatNumber(d) + " is out of range " + FormatNumber(info.minValue) + " to " +
                FormatNumber(info.maxValue));
    return false;
}

// Dispatches on ops.kind, which must describe the real type behind addr, because the casts below
// trust it. A value that is refused as a whole leaves the field as it was. ReadArray calls back
// into this method for its elements, so arrays nest to whatever depth the element ops describe.
void Loader::ParseValue(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                        const ValueSite& site) {
    switch (ops.kind) {
        case FieldKind::Bool:
            // There is no conversion between kinds: 1 or "true" is refused for a Bool field.
            if (!v.IsBool()) return TypeProblem(v, site, "true or false");
            *static_cast<bool*>(addr) = v.AsBool();
            return;
        case FieldKind::Int:
            return ReadWhole(addr, ops, info, v, site);
        case FieldKind::Float:
            return ReadNumber(addr, info, v, site);
        case FieldKind::String:
            if (!v.IsString()) return TypeProblem(v, site, "a text");
            *static_cast<std::string*>(addr) = v.AsString();
            return;
        case FieldKind::Vector2: {
            float f[2];
            // The field's range applies to each component on its own. The && chain stops at the
            // first failure, so one vector yields at most one problem, and the store happens only
            // when both components pass.
            if (ReadFloats(v, 2, f, site.label, site.ctx, site.owner, "[x, y]") &&
                InRange(f[0], info, site) && InRange(f[1], info, site))
                *static_cast<Vector2*>(addr) = {f[0], f[1]};
            return;
        }
        case FieldKind::Vector3: {
            float f[3];
            if (ReadFloats(v, 3, f, site.label, site.ctx, site.owner, "[x, y, z]") &&
                InRange(f[0], info, site) && InRange(f[1], info, site) && InRange(f[2], info, site))
                *static_cast<Vector3*>(addr) = {f[0], f[1], f[2]};
            return;
        }
        case FieldKind::Quaternion:
            return ReadRotation(addr, v, site);
        case FieldKind::Color:
            return ReadColor(addr, v, site);
        case FieldKind::Enum:
            return ReadEnum(addr, ops, info, v, site);
        case FieldKind::Curve:
            return ReadCurve(addr, v, site);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return ReadReference(addr, ops, info, v, site);
        case FieldKind::Asset:
            return ReadAsset(addr, ops, info, v, site);
        case FieldKind::Array:
            return ReadArray(addr, ops, info, v, site);
    }
}

// Stores through ops.setInt instead of a cast to int, leaving the actual write to the field's own
// ops.
void Loader::ReadWhole(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                       const ValueSite& site) {
    if (!v.IsNumber()) return TypeProblem(v, site, "a whole number");
    double d = v.AsNumber();
    // 3.0 passes and 3.5 does not. NaN is unequal to itself, so it is refused here as well, while
    // an infinity equals its floor and is caught by the limits below.
    if (d != std::floor(d)) return TypeProblem(v, site, "a whole number");
    // Must come before the cast to int, since converting a double outside int's range is undefined
    // behaviour. 2147483647 still passes with a 32-bit int; 2147483648 is reported.
    if (d < INT_MIN || d > INT_MAX) {
        Problem(*site.ctx.file, &site.owner, site.label,
                FormatNumber(d) + " is too large for a whole-number field");
        return;
    }
    if (InRange(d, info, site)) ops.setInt(addr, static_cast<int>(d));
}

void Loader::ReadNumber(void* addr, const FieldInfo& info, const DataValue& v, const ValueSite& site) {
    if (!v.IsNumber()) return TypeProblem(v, site, "a number");
    double d = v.AsNumber();
    float f = 0;
    if (!ToFloat(d, f)) {
        Problem(*site.ctx.file, &site.owner, site.label,
                FormatNumber(d) + " is too large for a number field");
        return;
    }
    // The range is tested on the double as written in the file, not on the rounded float that gets
    // stored.
    if (InRange(d, info, site)) *static_cast<float*>(addr) = f;
}

// The file holds Euler degrees while the field holds a quaternion, so the angles are converted on
// the way in.
void Loader::ReadRotation(void* addr, const DataValue& v, const ValueSite& site) {
    float f[3];
    if (!ReadFloats(v, 3, f, site.label, site.ctx, site.owner, "Euler degrees [x, y, z]")) return;
    Quaternion q = Quaternion::Euler(f[0], f[1], f[2]);
    *static_cast<Quaternion*>(addr) = q;
    // Keeps the angles as written beside the quaternion they gave, keyed by the field's address.
    // Writer::Degrees looks them up by that address and writes them back while the quaternion is
    // still equal, since angles recomputed from a quaternion can differ from those typed.
    result_.contents.rotations[addr] = {q, {f[0], f[1], f[2]}};
}

void Loader::ReadColor(void* addr, const DataValue& v, const ValueSite& site) {
    const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
    if (v.IsString()) {
        auto c = scene_format::ParseHexColor(v.AsString());
        if (!c) return TypeProblem(v, site, expected);
        *static_cast<Color*>(addr) = *c;
        return;
    }
    float f[4] = {1, 1, 1, 1};
    // Three channels are read only when the array has exactly three, and alpha then stays at the 1
    // set above. Anything else is read as four, so a non-array or an array of five gets its
    // problem from ReadFloats.
    const size_t n = v.IsArray() && v.Size() == 3 ? 3 : 4;
    if (!ReadFloats(v, n, f, site.label, site.ctx, site.owner, expected)) return;
    for (size_t i = 0; i < n; ++i) {
        if (f[i] >= 0.0f && f[i] <= 1.0f) continue;
        Problem(*site.ctx.file, &site.owner, site.label,
                "colour channels lie in 0 to 1; [" + std::to_string(i) + "] is " +
                    FormatNumber(v.Items()[i].AsNumber()));
        return;
    }
    *static_cast<Color*>(addr) = {f[0], f[1], f[2], f[3]};
}

// Accepts a name or its index. With names A, B, C, both "C" and 2 store 2, while 3 is reported as
// out of range 0 to 2.
void Loader::ReadEnum(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                      const ValueSite& site) {
    const auto& names = info.enumNames;
    if (v.IsString()) {
        const std::string& s = v.AsString();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                // The position in enumNames is the stored value, so the names must be listed in
                // the order of the enum's values, starting at 0.
                ops.setInt(addr, static_cast<int>(i));
                return;
            }
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        Problem(*site.ctx.file, &site.owner, site.label,
                "'" + s + "' is not one of " + (list.empty() ? "(no names)" : list));
        return;
    }
    if (!v.IsNumber()) return TypeProblem(v, site, "a name or a whole number");
    double d = v.AsNumber();
    if (d != std::floor(d)) return TypeProblem(v, site, "a name or a whole number");
    // The check for an empty list also protects the message below, where size() - 1 would wrap
    // around for no names.
    if (!names.empty() && (d < 0 || d >= static_cast<double>(names.size()))) {
        Problem(*site.ctx.file, &site.owner, site.label,
                FormatNumber(d) + " is out of range 0 to " + std::to_string(names.size() - 1));
        return;
    }
    // Matters for an enum without names, where no index limit has bounded d before the cast to
    // int.
    if (d < INT_MIN || d > INT_MAX) {
        Problem(*site.ctx.file, &site.owner, site.label,
                FormatNumber(d) + " is too large for a whole-number field");
        return;
    }
    if (InRange(d, info, site)) ops.setInt(addr, static_cast<int>(d));
}

// Builds the whole curve in a local and moves it into the field at the end, so a bad key anywhere
// leaves the old curve untouched. An empty key list is valid and gives a curve without keys.
void Loader::ReadCurve(void* addr, const DataValue& v, const ValueSite& site) {
    const char* expected = "a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}";
    // Find runs before v["keys"] is read, and the size test refuses any member beside "keys".
    if (!v.IsObject() || !v.Find("keys") || !v["keys"].IsArray() || v.Size() != 1)
        return TypeProblem(v, site, expected);
    const DataValue& keys = v["keys"];
    if (keys.Size() > limits_.maxArrayElements) {
        Problem(*site.ctx.file, &site.owner, site.label,
                "curve has " + std::to_string(keys.Size()) + " keys; the limit is " +
                    std::to_string(limits_.maxArrayElements));
        return;
    }
    AnimationCurve curve;
    for (size_t i = 0; i < keys.Size(); ++i) {
        const DataValue& k = keys.Items()[i];
        float f[4] = {0, 0, 0, 0};
        std::string keyLabel = site.label + ".keys[" + std::to_string(i) + "]";
        // A key of two numbers keeps both tangents at 0: [1, 5] becomes time 1, value 5, tangents
        // 0 and 0. Any other length is read as four, so ReadFloats reports it.
        size_t n = k.IsArray() && k.Size() == 2 ? 2 : 4;
        if (!ReadFloats(k, n, f, keyLabel, site.ctx, site.owner, "[time, value] or [time, value, in, out]"))
            return;
        // Equal times are allowed, so two keys at time 1 can form a step; only going back in time
        // is refused.
        if (!curve.keys.empty() && f[0] < curve.keys.back().time) {
            Problem(*site.ctx.file, &site.owner, keyLabel, "curve keys must be in time order");
            return;
        }
        curve.keys.push_back({f[0], f[1], f[2], f[3]});
    }
    *static_cast<AnimationCurve*>(addr) = std::move(curve);
}

// Elements are parsed in place, so unlike a curve an array can end up partly filled: a refused
// element keeps what resize left there and the rest are still read.
void Loader::ReadArray(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                       const ValueSite& site) {
    if (!v.IsArray()) return TypeProblem(v, site, "an array");
    // The limit is checked before the resize, so an oversized list never causes the allocation.
    if (v.Size() > limits_.maxArrayElements) {
        Problem(*site.ctx.file, &site.owner, site.label,
                "array has " + std::to_string(v.Size()) + " elements; the limit is " +
                    std::to_string(limits_.maxArrayElements));
        return;
    }
    // Sizing comes first because at() must return addresses that stay put while the elements are
    // parsed. An empty list empties the field.
    ops.resize(addr, v.Size());
    for (size_t i = 0; i < v.Size() && !abort_; ++i) {
        const std::string label = site.label + "[" + std::to_string(i) + "]";
        // Elements share the field's info, so its range and enum names apply to each of them. They
        // also keep the outer field's address and serial, while the label gains the index, such as
        // "[2]".
        ParseValue(ops.at(addr, i), *ops.element, info, v.Items()[i],
                   ValueSite{label, site.ctx, site.owner, site.topField, site.serial});
    }
}

}  // namespace engine::scene_load
