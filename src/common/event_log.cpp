// The event writer of runLog: each event becomes one JSON line, built in memory and handed over
// in a single write so that two runs appending to the same file never interleave within a line.
#include "common/event_log.hpp"

#include <cmath>
#include <cstdio>

#include "common/numbers/number_format.hpp"
#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

EventSink& installedSink() {
    static EventSink sink;
    return sink;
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

// Printable ASCII other than the quote and the backslash: written as it is.
bool isPlain(char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

void appendText(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Runs of plain characters, most of every line, are appended whole.
        std::size_t plain = at;
        while (plain < text.size() && isPlain(text[plain]))
            ++plain;
        if (plain > at) {
            out.append(text.substr(at, plain - at));
            at = plain;
            continue;
        }
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0)
            out += "\\ufffd";
        else if (character.length == 1)
            appendEscapedAscii(out, static_cast<unsigned char>(text[at]));
        else
            out.append(text.substr(at, character.length));
        at += character.length == 0 ? 1 : character.length;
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
    std::string line;
    line.reserve(256);
    line += "{\"level\":";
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
