#pragma once
// A neutral tree of scene data (null, bool, number, text, array, object) that
// asset factories read, so that no part of the engine outside the scene
// loader depends on how scene files are parsed. Object members keep the
// order they were written in.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class DataValue {
public:
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, DataValue>;

    DataValue() = default;
    static DataValue Bool(bool v);
    static DataValue Number(double v);
    static DataValue String(std::string v);
    static DataValue Array(std::vector<DataValue> items = {});
    static DataValue Object(std::vector<Member> members = {});

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBool(bool fallback = false) const { return kind_ == Kind::Bool ? bool_ : fallback; }
    double AsNumber(double fallback = 0.0) const { return kind_ == Kind::Number ? number_ : fallback; }
    const std::string& AsString() const { return string_; }          // empty unless a text
    const std::vector<DataValue>& Items() const { return items_; }   // array elements
    const std::vector<Member>& Members() const { return members_; }  // object members
    size_t Size() const { return kind_ == Kind::Array ? items_.size() : members_.size(); }

    // Object member by key; null when absent or not an object.
    const DataValue* Find(std::string_view key) const;
    const DataValue& operator[](std::string_view key) const;
    void Set(std::string key, DataValue value);  // object: replace or append
    void Push(DataValue value);                  // array: append

    bool operator==(const DataValue& other) const;

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<DataValue> items_;
    std::vector<Member> members_;
};

}  // namespace engine
