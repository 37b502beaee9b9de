#pragma once
// A small streaming JSON writer for reports and state dumps (our own, so
// game and program code need no third-party header).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    explicit JsonWriter(bool pretty = true) : pretty_(pretty) {}
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Number(double value);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    const std::string& Text() const { return out_; }
    static std::string Escape(std::string_view s);

private:
    void BeforeValue();
    void Newline();
    std::string out_;
    struct Level {
        bool isObject;
        int count;
    };
    std::vector<Level> stack_;
    bool afterKey_ = false;
    bool pretty_;
};

}  // namespace engine
