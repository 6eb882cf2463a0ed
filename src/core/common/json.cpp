/*
 * Builds JSON text incrementally in out_, with two flags choosing the punctuation: needComma_ is
 * set after any complete value or closed container, and afterKey_ suppresses the comma before the
 * value that follows a key. Nesting is not tracked, so callers must pair begin and end calls and
 * alternate key and value inside objects.
 */
#include "common/json.h"

#include <cmath>
#include <cstdio>

#include "common/numtext.h"

namespace tarvo {

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // For example, beginObject, key("a"), value(1), key("b") emits {"a":1,"b": with the comma
    // coming from the needComma_ left by value(1).
    if (needComma_) out_ += ',';
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    // Cleared so that the first member of the new container gets no leading comma.
    needComma_ = false;
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needComma_ = false;
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::key(std::string_view k) {
    separate();
    out_ += quote(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(std::string_view s) {
    separate();
    out_ += quote(s);
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(double v) {
    separate();
    out_ += std::isfinite(v) ? shortest(v) : "null";
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(long long v) {
    separate();
    out_ += std::to_string(v);
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    needComma_ = true;
    return *this;
}

std::string JsonWriter::quote(std::string_view s) {
    std::string r = "\"";
    for (char c : s) {
        switch (c) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                r += buf;
            } else {
                r += c;
            }
        }
    }
    return r + "\"";
}

} // namespace tarvo
