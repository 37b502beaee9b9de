/*
 * Builds, searches and compares the nodes of a data tree. The kind tag decides which payload field
 * counts; the factories set both together and leave the other fields at their defaults. Set and
 * Push can turn a null node into an object or an array, while lookups on the wrong kind give null
 * rather than fail.
 */
#include "scenefile/DataValue.h"

namespace engine {

DataValue DataValue::Bool(bool v) {
    DataValue d;
    d.kind_ = Kind::Bool;
    d.bool_ = v;
    return d;
}

DataValue DataValue::Number(double v) {
    DataValue d;
    d.kind_ = Kind::Number;
    d.number_ = v;
    return d;
}

DataValue DataValue::String(std::string v) {
    DataValue d;
    d.kind_ = Kind::String;
    d.string_ = std::move(v);
    return d;
}

DataValue DataValue::Array(std::vector<DataValue> items) {
    DataValue d;
    d.kind_ = Kind::Array;
    d.items_ = std::move(items);
    return d;
}

DataValue DataValue::Object(std::vector<Member> members) {
    DataValue d;
    d.kind_ = Kind::Object;
    d.members_ = std::move(members);
    return d;
}

const DataValue* DataValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    // A linear scan in written order: if Object() was given the same key twice, the first one
    // wins.
    for (const Member& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

const DataValue& DataValue::operator[](std::string_view key) const {
    // One shared null stands in for absent members, so lookups chain: with no "a", v["a"]["b"] is
    // null too.
    static const DataValue kNull;
    const DataValue* v = Find(key);
    return v ? *v : kNull;
}

void DataValue::Set(std::string key, DataValue value) {
    if (kind_ == Kind::Null) kind_ = Kind::Object;
    if (kind_ != Kind::Object) return;
    for (Member& m : members_)
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    members_.emplace_back(std::move(key), std::move(value));
}

void DataValue::Push(DataValue value) {
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    if (kind_ == Kind::Array) items_.push_back(std::move(value));
}

bool DataValue::operator==(const DataValue& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return bool_ == o.bool_;
        case Kind::Number:
            return number_ == o.number_;
        case Kind::String:
            return string_ == o.string_;
        case Kind::Array:
            return items_ == o.items_;
        case Kind::Object:
            // Compares in order, so {a, b} and {b, a} with the same values are not equal.
            return members_ == o.members_;
    }
    return false;
}

}  // namespace engine
