/*
 * Appends JSON text to a string as calls arrive, with commas and optional indentation handled
 * centrally. Each open object or array has a stack entry counting its members, and every key or
 * value passes through BeforeValue, which uses that count. Callers must pair each Begin with its
 * End and follow each Key with one value.
 */
#include "runtime/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

std::string JsonWriter::Escape(std::string_view s) {
    std::string o;
    o.reserve(s.size() + 2);
    for (char c : s) {
        switch (c) {
            case '"':
                o += "\\\"";
                break;
            case '\\':
                o += "\\\\";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            case '\t':
                o += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    o += buf;
                } else {
                    o += c;
                }
        }
    }
    return o;
}

void JsonWriter::Newline() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(stack_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // Key has already counted the member and written its comma, so the value only clears the flag.
    // For {"a":1,"b":2} the comma comes from the second Key.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!stack_.empty()) {
        if (stack_.back().count++ > 0) out_ += ',';
        Newline();
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    stack_.push_back({true, 0});
    return *this;
}
JsonWriter& JsonWriter::EndObject() {
    // Read before the pop, while the indent is written after it, so the bracket lines up with the
    // outer level. An empty object stays "{}".
    bool any = stack_.back().count > 0;
    stack_.pop_back();
    if (any) Newline();
    out_ += '}';
    return *this;
}
JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    stack_.push_back({false, 0});
    return *this;
}
JsonWriter& JsonWriter::EndArray() {
    bool any = stack_.back().count > 0;
    stack_.pop_back();
    if (any) Newline();
    out_ += ']';
    return *this;
}
JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    out_ += '"';
    out_ += Escape(key);
    out_ += pretty_ ? "\": " : "\":";
    afterKey_ = true;
    return *this;
}
JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    out_ += '"';
    out_ += Escape(value);
    out_ += '"';
    return *this;
}
JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out_ += "null";
        return *this;
    }
    char buf[32];
    // Nine significant digits bring any float back exactly, but not every double: 1234567891
    // becomes 1.23456789e+09. Int keeps all digits of a whole number.
    std::snprintf(buf, sizeof buf, "%.9g", value);
    out_ += buf;
    return *this;
}
JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}
JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

}  // namespace engine
