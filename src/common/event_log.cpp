// The event writer of runLog: each event becomes one JSON line, built in memory and handed over
// in a single write so that two runs appending to the same file never interleave within a line.
#include "common/event_log.hpp"

#include <cmath>
#include <cstdio>

#include "common/number_format.hpp"

namespace skinledger {

namespace {

EventSink& installedSink() {
    static EventSink sink;
    return sink;
}

// The length of the valid UTF-8 sequence starting at `at`, or 0 when the byte there starts none
// (overlong forms, surrogates and code points beyond U+10FFFF count as invalid).
std::size_t validSequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

void appendEscapedAscii(std::string& out, unsigned char byte) {
    switch (byte) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u00%02x", byte);
        out += escape;
        return;
    }
    out += static_cast<char>(byte);
}

void appendText(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            appendEscapedAscii(out, byte);
            ++at;
            continue;
        }
        const std::size_t length = validSequenceLength(text, at);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    out += '"';
}

void appendReal(std::string& out, double value) {
    if (std::isnan(value))
        out += "\"NaN\"";
    else if (std::isinf(value))
        out += value > 0 ? "\"+Inf\"" : "\"-Inf\"";
    else
        out += shortestPlain(value);
}

struct ValueWriter {
    std::string& out;
    void operator()(const std::string& text) const { appendText(out, text); }
    void operator()(std::int64_t number) const { out += std::to_string(number); }
    void operator()(double real) const { appendReal(out, real); }
    void operator()(bool truth) const { out += truth ? "true" : "false"; }
    void operator()(const PointInTime& time) const { appendText(out, formatIsoTime(time)); }
};

void appendMember(std::string& out, std::string_view name) {
    out += ',';
    appendText(out, name);
    out += ':';
}

} // namespace

std::string encodeEvent(LogLevel level, const std::vector<LogField>& fields,
                        const PointInTime& time, std::string_view message) {
    std::string line = "{\"level\":";
    appendText(line, level == LogLevel::info ? "info" : "error");
    for (const LogField& field : fields) {
        appendMember(line, field.name);
        std::visit(ValueWriter{line}, field.value);
    }
    appendMember(line, "time");
    appendText(line, formatIsoTime(time));
    appendMember(line, "message");
    appendText(line, message);
    line += "}\n";
    return line;
}

void logEvent(LogLevel level, const std::vector<LogField>& fields, std::string_view message) {
    const EventSink& sink = installedSink();
    if (sink)
        sink(encodeEvent(level, fields, localNow(), message));
}

void logEvent(const Event& event) {
    logEvent(event.level, event.fields, event.message);
}

void setEventSink(EventSink sink) {
    installedSink() = std::move(sink);
}

} // namespace skinledger
