#pragma once
// A small JSON text writer for the command-line tool's --json output.
#include <string>
#include <string_view>

namespace tarvo {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(double v);  // shortest round-trip text; NaN/inf as null
    JsonWriter& value(long long v);
    JsonWriter& value(int v) { return value(static_cast<long long>(v)); }
    JsonWriter& value(long v) { return value(static_cast<long long>(v)); }
    JsonWriter& value(bool b);
    JsonWriter& null();
    const std::string& str() const { return out_; }

    static std::string quote(std::string_view s);

private:
    void separate();
    std::string out_;
    bool needComma_ = false;
    bool afterKey_ = false;
};

} // namespace tarvo
